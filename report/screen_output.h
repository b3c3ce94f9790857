// The files of a screen (report --by well), written while it runs: PREFIX.groups.tsv, one row
// per group, and PREFIX.groups.jsonl, one JSON object per line and group. Each group's row and
// line are written whole, by one write each, as the group is made: a run that is stopped
// leaves every finished group's lines complete and none in part.
#pragma once

#include <string>
#include <vector>

#include "analysis/group_screen.h"

class ScreenFiles {
  public:
    ScreenFiles() = default;
    ScreenFiles(const ScreenFiles&) = delete;
    ScreenFiles& operator=(const ScreenFiles&) = delete;
    ~ScreenFiles();

    // Creates (or empties) both files and writes the table's header, whose constants'
    // columns follow `constants`; false with errno set, naming the file in `failed`.
    bool open(const std::string& prefix, const std::vector<AnswerConstant>& constants,
              std::string& failed);
    // A group's row and line; false with errno set, naming the file in `failed`.
    bool write(const ScreenGroup& group, std::string& failed);
    // Closes both; false where the last bytes could not be written.
    bool close(std::string& failed);

    const std::string& table_path() const { return table_; }
    const std::string& lines_path() const { return lines_; }

  private:
    std::vector<AnswerConstant> constants_;
    std::string table_, lines_;
    int table_fd_ = -1, lines_fd_ = -1;
};

// The table's row of a group (with its line end) and its JSON line (with its line end).
std::string screen_row(const ScreenGroup& group, const std::vector<AnswerConstant>& constants);
std::string screen_line(const ScreenGroup& group);
// The table's header row.
std::string screen_header(const std::vector<AnswerConstant>& constants);
