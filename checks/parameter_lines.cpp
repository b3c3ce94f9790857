/*
 * Replays the parameter file the way its reader does, one physical line at a time, and warns
 * wherever a line is read differently from how it looks. line() splits each line into words and
 * hands the const and plot keywords to const_line and plot_line. Their extractions write into
 * members that outlive the line, so an argument a line lacks keeps the value from an earlier line.
 * The stored ranges, the plot lines and the line that last set each constant build up as lines
 * arrive. finish() must come after the last line, because it judges the counts and the reader's
 * stored ranges as a whole.
 */
#include "checks/parameter_lines.h"

#include <climits>

#include "checks/constant_names.h"

namespace input_checks {

namespace {

#ifdef VELKOR_PROGRAM
// The program's name as the messages give it: a build that defines VELKOR_PROGRAM names itself,
// and any other build gets the generic wording.
const char* const PROGRAM = VELKOR_PROGRAM;
#else
const char* const PROGRAM = "this program";
#endif

// The only words line() acts on; every other word of a line is passed over.
const char* const KEYWORDS[] = {"integration_steps", "max_iterations", "max_error", "const",
                                "plot"};

bool is_keyword(const std::string& word) {
    for (const char* k : KEYWORDS) {
        if (word == k) return true;
    }
    return false;
}

// The keyword a word was probably meant to be, written in another case; empty if none.
std::string miscased_keyword(const std::string& word) {
    for (const char* k : KEYWORDS) {
        const std::string keyword = k;
        // Only a word of the keyword's length that differs from it can be a miscasing; an exact
        // keyword is skipped here and never reaches this function from line() anyway.
        if (word.size() != keyword.size() || word == keyword) continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) {
            // Only ASCII capitals are lowered and the keyword is compared unchanged, so 'Plot' and
            // 'PLOT' give 'plot', while 'plots' gives nothing.
            const char c = word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] - 'A' + 'a') : word[i];
            same = c == keyword[i];
        }
        if (same) return keyword;
    }
    return "";
}

// Lines are counted in a long long and clamped, so every line past INT_MAX is named INT_MAX
// instead of wrapping to a negative number.
int as_line(long long physical) {
    return physical > INT_MAX ? INT_MAX : static_cast<int>(physical);
}

// Indexed like the four arguments of a const line: index, min, value, max.
const char* const ARGUMENT_NAMES[] = {"the index", "the lower bound", "the value",
                                      "the upper bound"};

// Says what became of one argument that was not read cleanly; kept is the text of what the member
// holds after the extraction. Callers pass only MISSING, FAILED or a partial READ, and the partial
// READ falls to the last message: a word '2.5x' read as 2.5 leaves 'x' for the next extraction.
std::string argument_trouble(const char* name, const Extraction& e, const std::string& kept) {
    switch (e.kind) {
        case Extraction::MISSING:
            return std::string(name) + " is missing and keeps " + kept + ", left from before";
        case Extraction::FAILED:
            return std::string(name) + " " + quoted(e.word) + " is not a number and is taken as " +
                   kept;
        case Extraction::SKIPPED:
        case Extraction::READ:
            break;
    }
    return std::string(name) + " " + quoted(e.word) + " is read only as far as " + kept +
           ", and the rest, " + quoted(e.rest) + ", is read as what follows";
}

// The arguments after a failed one, which the stream no longer reads, in one clause.
std::string skipped_arguments(const Extraction (&e)[4], const std::string (&kept)[4]) {
    std::string names;
    std::string values;
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        if (e[k].kind != Extraction::SKIPPED) continue;
        // Names are joined by commas, with ' and ' before the upper bound: skipping the value and
        // the upper bound gives 'the value and the upper bound are not read after that and keep 3
        // and 7'.
        const std::string join = count == 0 ? "" : k == 3 ? " and " : ", ";
        names += join + ARGUMENT_NAMES[k];
        values += join + kept[k];
        ++count;
    }
    // With no skipped argument there is no clause, so the caller can append the result
    // unconditionally.
    if (count == 0) return "";
    return "; " + names + (count == 1 ? " is" : " are") + " not read after that and keep" +
           (count == 1 ? "s " : " ") + values;
}

// A partial READ took a number but left characters of its word behind, so it counts as trouble as
// well.
bool clean(const Extraction& e) {
    return e.kind == Extraction::READ && !e.partial;
}

}  // namespace

ParameterLineChecks::ParameterLineChecks(FileWarnings& out) : out_(out) {}

void ParameterLineChecks::line(const std::string& text, bool cut) {
    // Every physical line counts, blank or not, so the warnings' line numbers stay those of the
    // file.
    ++physical_;
    const int lineNumber = as_line(physical_);
    if (cut) warn_long_line(out_, lineNumber);
    LineWords words(text);
    std::string word;
    bool first = true;
    bool hashLine = false;
    std::string keywordsRead;
    bool miscaseWarned = false;
    while (words.word(word)) {
        // Only the first word decides whether this is a '#' line; a '#' later on is an ordinary
        // word.
        if (first) hashLine = word[0] == '#';
        first = false;
        // Both integer settings share one member; here they are only read, unchecked, so the words
        // after them fall where the reader's would.
        if (word == "integration_steps" || word == "max_iterations") {
            words.whole(intTemp_);
        } else if (word == "max_error") {
            words.real(error_);
        } else if (word == "const") {
            const_line(words, text, lineNumber);
        } else if (word == "plot") {
            plot_line(words, text, lineNumber);
        } else {
            const std::string meant = miscased_keyword(word);
            // At most one miscasing warning per line, however many miscased words the line holds.
            if (!meant.empty() && !miscaseWarned) {
                miscaseWarned = true;
                out_.line(lineNumber, "miscased keyword", "keyword_line",
                          quoted(text) + ": " + quoted(word) +
                              " is not a keyword (keywords are written in lower case: '" + meant +
                              "'), so it is skipped, and so are the words after it unless they "
                              "are keywords themselves.");
            }
            // An unknown word is neither listed as a keyword read nor checked for failure, since
            // only keywords extract arguments.
            continue;
        }
        keywordsRead += (keywordsRead.empty() ? "'" : ", '") + word + "'";
        // A failed extraction among this keyword's arguments may hide keywords later on the line;
        // after_failure names them.
        if (words.failed()) after_failure(words, word, text, lineNumber);
    }
    // One warning per '#' line, naming every keyword read on it: '# const 0 1 2 3' names 'const'.
    if (hashLine && !keywordsRead.empty()) {
        out_.line(lineNumber, "keyword on a # line", "keyword_line",
                  quoted(text) +
                      " starts with '#', but the parameter file has no comments: the keyword " +
                      keywordsRead +
                      " on it is still read. Delete the line, or the keyword, to leave it out.");
    }
}

// A failed argument ends the reading of the line: keywords after it are lost.
void ParameterLineChecks::after_failure(const LineWords& words, const std::string& keyword,
                                        const std::string& text, int lineNumber) {
    // The unread rest is rescanned with a fresh LineWords only to find keywords; any other words
    // in it are not named.
    const std::string rest = words.remainder();
    LineWords later(rest);
    std::string word;
    std::string lost;
    while (later.word(word)) {
        if (is_keyword(word)) lost += (lost.empty() ? "'" : ", '") + word + "'";
    }
    // A failure with no keyword after it loses nothing more than its own argument, which
    // const_line already reports.
    if (lost.empty()) return;
    out_.line(lineNumber, "keywords lost", "keyword_line",
              quoted(text) + ": an argument of '" + keyword +
                  "' is not a number, which ends the reading of the line, so the "
                  "keyword " +
                  lost +
                  " after it is not read. Put each keyword with its arguments on a "
                  "line of its own.");
}

void ParameterLineChecks::const_line(LineWords& words, const std::string& text, int lineNumber) {
    // A braced list evaluates its elements left to right, so the index is read first and the upper
    // bound last; each target is a member, so a missing argument keeps the previous const line's
    // value.
    const Extraction e[4] = {words.whole(ind_), words.real(min_), words.real(value_),
                             words.real(max_)};
    // Counted whether or not the index is valid, because finish() compares the number of const
    // lines, not of constants set.
    ++constLines_;
    const bool inRange = ind_ >= 0 && ind_ < CONSTANTS;
    bool argumentsClean = true;
    for (const Extraction& x : e)
        argumentsClean = argumentsClean && clean(x);

    if (!argumentsClean) {
        // Taken after all four extractions, so each value shows what the member holds now,
        // including one left from an earlier line.
        const std::string kept[4] = {std::to_string(ind_), number(min_), number(value_),
                                     number(max_)};
        std::string trouble;
        for (int k = 0; k < 4; ++k) {
            // Skipped arguments go into one clause at the end instead of being reported one by
            // one.
            if (clean(e[k]) || e[k].kind == Extraction::SKIPPED) continue;
            trouble +=
                (trouble.empty() ? "" : "; ") + argument_trouble(ARGUMENT_NAMES[k], e[k], kept[k]);
        }
        trouble += skipped_arguments(e, kept);
        const std::string stored =
            inRange ? "constant " + std::to_string(ind_) + " (" + constant_name(ind_) +
                          ") gets the range " + number(min_) + " to " + number(max_)
                    : "nothing is stored, as " + std::to_string(ind_) + " is no index of " +
                          PROGRAM + "'s constants (" + constant_list() + ")";
        out_.line(lineNumber, "const misread", "const_line",
                  quoted(text) + " is read as 'const " + kept[0] + " " + kept[1] + " " + kept[2] +
                      " " + kept[3] + "': " + trouble + ". So " + stored +
                      ". Write 'const INDEX MIN VALUE MAX' with four plain numbers, "
                      "the index a whole number.");
    } else if (!inRange) {
        out_.line(lineNumber, "const index", "const_line",
                  quoted(text) + ": " + PROGRAM + " has " + std::to_string(CONSTANTS) +
                      " constants (" + constant_list() + "), so index " + std::to_string(ind_) +
                      " is outside 0 to " + std::to_string(CONSTANTS - 1) +
                      ": the line counts as a const line, but its range is not "
                      "stored.");
    }
    // An index outside 0 to CONSTANTS - 1 stores nothing and marks nothing as set, so finish() can
    // still report a constant unset.
    if (!inRange) return;

    // Only the bounds are stored; the value is read but not kept in the ranges.
    ranges_.constant_min[ind_] = min_;
    ranges_.constant_max[ind_] = max_;
    // A later line overwrites the earlier range; the warning sits on the later line and names the
    // earlier one.
    if (setOnLine_[ind_] != 0) {
        out_.line(lineNumber, "const again", "const_line",
                  quoted(text) + " sets constant " + std::to_string(ind_) + " (" +
                      constant_name(ind_) + ") again, after line " +
                      std::to_string(setOnLine_[ind_]) + ": this line's range wins.");
    }
    setOnLine_[ind_] = lineNumber;
    // Misread lines were already warned above, so order is judged only on clean ones. A lower
    // bound above the upper bound always fails this test, since no value can lie between them, so
    // that case reaches the message below.
    if (!argumentsClean || !(min_ > value_ || value_ > max_)) return;

    // 'const 1 5 2 1' has min 5 above max 1, giving the midpoint (1 + 5) / 2 = 3; 'const 2 0 7 4'
    // has its value outside 0 to 4, giving the midpoint 2.
    const std::string mid = number((max_ + min_) / 2.0);
    const std::string use =
        ind_ == 0 ? "the fit of " + constant_name(0) + " starts from the midpoint " + mid
                  : constant_name(ind_) + " is held at the midpoint " + mid;
    const std::string what =
        min_ > max_ ? "the lower bound " + number(min_) + " is above the upper bound " +
                          number(max_) + "; the reader only reports it, and " + use +
                          " of the range anyway. Give the bounds in the order min, value, max."
                    : "the value " + number(value_) + " is outside its range " + number(min_) +
                          " to " + number(max_) + "; the value is only checked, and " + use +
                          " of the range. Give a range that holds the value.";
    out_.line(lineNumber, "const order", "const_line", quoted(text) + ": " + what);
}

void ParameterLineChecks::plot_line(LineWords& words, const std::string& text, int lineNumber) {
    ++plotLines_;
    std::string name;
    const bool named = words.word(name);
    // Every plot line adds an entry, named or not, so entry p stays the curve of the p-th plot
    // line, and the curve number in the warning is that 1-based position.
    plots_.push_back(PlotLine{named ? name : std::string(), lineNumber});
    if (!named) {
        out_.always(lineNumber, "plot_line",
                    quoted(text) +
                        ": the keyword 'plot' has no file name after it, "
                        "so curve " +
                        std::to_string(plotLines_) +
                        " stays empty. Write 'plot FILE' with the curve file's name.");
    }
}

void ParameterLineChecks::finish(const ConstantSet& ranges) {
    // Only the count of lines is judged here, so one constant set twice and another never still
    // gives CONSTANTS lines and passes; the loop below names the constant left unset.
    if (constLines_ != CONSTANTS) {
        out_.always(0, "const_line",
                    "The parameter file has " + count_of(constLines_, "const line", "const lines") +
                        "; " + PROGRAM + " expects exactly " + std::to_string(CONSTANTS) +
                        ", one for each constant: " + constant_list() + ".");
    }
    if (plotLines_ == 0) {
        out_.always(0, "plot_line",
                    "The parameter file has no plot line, so there is no curve to fit. Name "
                    "each curve file on a line 'plot FILE'.");
    }
    // Judged on the reader's stored ranges passed in, not on ranges_; a range of -1 to 1 has
    // midpoint 0 and is flagged at the line that last set it.
    for (int j = 0; j < CONSTANTS; ++j) {
        if (setOnLine_[j] == 0) {
            out_.always(0, "const_line",
                        "No const line sets constant " + std::to_string(j) + " (" +
                            constant_name(j) + "): its range stays 0 to 0, so " + at_zero(j) +
                            ". Add a line 'const " + std::to_string(j) + " MIN VALUE MAX'.");
        } else if ((ranges.constant_max[j] + ranges.constant_min[j]) / 2.0 == 0.0) {
            out_.always(setOnLine_[j], "const_line",
                        "The range of constant " + std::to_string(j) + " (" + constant_name(j) +
                            "), " + number(ranges.constant_min[j]) + " to " +
                            number(ranges.constant_max[j]) + ", has its midpoint at 0, so " +
                            at_zero(j) + ". Give a range centred on the value you expect.");
        }
    }
}

}  // namespace input_checks
