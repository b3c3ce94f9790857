# Lab files (formats/) and velkor-import (import/): units, readers, the writer's round trip,
# the import's decisions; whole runs of the program with velkor on what it writes; speed.
velkor_test(formats_test SOURCES formats/enzymeml_test.cpp formats/table_test.cpp
                                 formats/import_test.cpp formats/lab_files_test.cpp
                                 formats/plate_test.cpp formats/import_sources_test.cpp
                                 formats/boundaries_test.cpp
                         LIBS import_core)
target_compile_definitions(formats_test PRIVATE VELKOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Lab files in the layouts plate readers, spreadsheets and EnzymeML writers use, made by
# make_lab_files.py: each trap of the field either fitted right or refused with one line.
add_test(NAME formats.lab-files
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/formats/lab_files.sh $<TARGET_FILE_DIR:velkor-import>)
# Several plates, each a file, into one folder (examples/plate384/make_plate384.py --files).
add_test(NAME formats.many-sources
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/formats/many_sources.sh $<TARGET_FILE_DIR:velkor-import>)
add_test(NAME formats.import-runs
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/formats/import_runs.sh $<TARGET_FILE_DIR:velkor-import>)
