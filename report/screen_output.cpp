/*
 * Formats each group of a grouped run as one tab-separated row and one JSON line. ScreenFiles
 * writes these through POSIX descriptors as the groups arrive. open fixes the constant columns and
 * writes the header, write appends a group's row and then its line, and close, which the
 * destructor also runs, closes whichever descriptors are open. open must come first: the columns
 * it stores set the header and the order of every row's constant fields.
 */
#include "report/screen_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

#include "analysis/answer_json.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

namespace {

using json = nlohmann::ordered_json;

// Enough digits that a reader gets back the very double of the fit; NaN as R and pandas read it.
std::string number(double value) {
    // "%.17g" prints enough digits to read back the same double.
    return number_text(value, "%.17g", NonFinite::R);
}

// A tab or a line break would shift the columns or split the row: blanks instead; a byte that
// is not UTF-8 would make pandas refuse the table: '?' instead.
std::string field(const std::string& text) {
    // The text is made valid UTF-8 first; then tabs and line breaks become spaces.
    std::string out;
    for (char c : clean_utf8(text))
        out += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    return out;
}

// Joins the group's curve names with commas into the single curves field.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ",") + n;
    return text;
}

// All of `text`, however many writes the system needs; a write cut short by a signal goes on.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A write can be partial, so the loop resumes from done. EINTR retries, and any other
        // failure or a zero return gives false, leaving errno as write set it.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

const AnswerConstant* find_key(const ScreenGroup& g, const std::string& key) {
    for (const AnswerConstant& c : g.constants)
        if (c.key == key) return &c;
    return nullptr;
}

}  // namespace

// Each constant adds five columns in a fixed order. For example, key Km gives Km, Km_se, Km_low,
// Km_high, Km_estimate.
std::string screen_header(const std::vector<AnswerConstant>& constants) {
    std::string h = "group\tplate\twell\tcurves\tpoints\tmade\tconverged\tsum_of_squares";
    for (const AnswerConstant& c : constants)
        for (const char* part : {"", "_se", "_low", "_high", "_estimate"})
            h += "\t" + c.key + part;
    return h + "\n";
}

std::string screen_row(const ScreenGroup& g, const std::vector<AnswerConstant>& constants) {
    // made and converged are 1 or 0, and sum_of_squares is NaN where no fit was made.
    std::string row = field(g.name) + "\t" + field(g.plate) + "\t" + field(g.well) + "\t" +
                      field(joined(g.curves)) + "\t" + std::to_string(g.points) + "\t" +
                      (g.made ? "1" : "0") + "\t" + (g.converged ? "1" : "0") + "\t" +
                      number(g.made ? g.sum_of_squares : NAN);
    for (const AnswerConstant& column : constants) {
        // A constant the fit could not give (the specificity at Km = 0, or no fit) is NaN.
        const AnswerConstant* c = find_key(g, column.key);
        if (c == nullptr) {
            // Five fields, matching the five header columns of a constant.
            row += "\tNaN\tNaN\tNaN\tNaN\tnot_determined";
            continue;
        }
        const ConstantResult& r = c->result;
        row += "\t" + number(r.value) + "\t" + number(r.standard_error) + "\t" + number(r.low) +
               "\t" + number(r.high) + "\t" + estimate_name(r.estimate);
    }
    return row + "\n";
}

std::string screen_line(const ScreenGroup& g) {
    // Constants are keyed by their key, each holding constant_json's fields plus its unit.
    json constants = json::object();
    for (const AnswerConstant& c : g.constants) {
        json one = constant_json(c.result);
        one["unit"] = c.unit;
        constants[c.key] = one;
    }
    json line = {{"group", clean_utf8(g.name)},
                 {"plate", clean_utf8(g.plate)},
                 {"well", clean_utf8(g.well)},
                 {"curves", json::array()},
                 {"points", g.points},
                 {"made", g.made},
                 {"converged", g.converged},
                 {"sum_of_squares", g.made ? json(g.sum_of_squares) : json(nullptr)},
                 {"starts", {{"run", g.starts_run}, {"reached_best", g.starts_at_best}}},
                 {"constants", constants}};
    for (const std::string& c : g.curves)
        line["curves"].push_back(clean_utf8(c));
    if (!g.failure.empty()) line["failure"] = clean_utf8(g.failure);
    // NaN and infinities become null; the dump is one line.
    return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

ScreenFiles::~ScreenFiles() {
    std::string ignored;
    // Failures are dropped here; the file that failed is reported only by an explicit close.
    close(ignored);
}

bool ScreenFiles::open(const std::string& prefix, const std::vector<AnswerConstant>& constants,
                       std::string& failed) {
    constants_ = constants;
    table_ = prefix + ".groups.tsv";
    lines_ = prefix + ".groups.jsonl";
    // O_TRUNC empties an existing file, O_CLOEXEC keeps the descriptor from programs started with
    // exec, and 0644 is filtered by the umask.
    table_fd_ = ::open(table_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (table_fd_ < 0) {
        failed = table_;
        return false;
    }
    // If this open fails, the table stays open until close or the destructor closes it.
    lines_fd_ = ::open(lines_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (lines_fd_ < 0) {
        failed = lines_;
        return false;
    }
    if (!write_all(table_fd_, screen_header(constants_))) {
        failed = table_;
        return false;
    }
    return true;
}

bool ScreenFiles::write(const ScreenGroup& g, std::string& failed) {
    // The row goes first, so a failure on the line leaves this group in the table but not in the
    // lines file.
    if (!write_all(table_fd_, screen_row(g, constants_))) {
        failed = table_;
        return false;
    }
    if (!write_all(lines_fd_, screen_line(g))) {
        failed = lines_;
        return false;
    }
    return true;
}

bool ScreenFiles::close(std::string& failed) {
    bool ok = true;
    // Each open descriptor is closed once and set to -1, so a later close, such as the
    // destructor's, does nothing. Only the first failure is named.
    for (auto [fd, path] : {std::pair<int*, const std::string*>{&table_fd_, &table_},
                            std::pair<int*, const std::string*>{&lines_fd_, &lines_}}) {
        if (*fd < 0) continue;
        if (::close(*fd) != 0 && ok) {
            ok = false;
            failed = *path;
        }
        *fd = -1;
    }
    return ok;
}
