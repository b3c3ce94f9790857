// The mechanism file's reader: what a file says, read back (forms, marks, names with a minus,
// initial values, observations as linear forms, derived constants), and every kind of fault
// refused with one line naming the file, the line and what was expected.
#include "mechanism/mechanism_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dataset.h"
#include "mechanism/expressions.h"

namespace {

// One file touches every kind of line at once: a '\' continuation, trailing '#' comments, both
// arrows, a name with a minus, each kind of initial value, a linear observation and derived
// constants. Each part is then checked in what was read back.
TEST(MechanismReader, ReadsWhatTheFileSays) {
    const Mechanism m = read_mechanism(R"m(# two reactions and a coupled read
title a test \
   scheme
E + S <=> ES : k1 k-1   # the complex forms
ES -> E + 2 P : kcat
constant k1 = 0.5          # binding
constant k-1 = 5 held
constant kcat = 2e1 per group
derived Km = (k-1 + kcat)/k1
derived kcat/Km = kcat/Km
initial S = S0
initial E = enzyme
initial P = column "P0 (uM)"
observe product = 2*P - 0.5*S + 0.1
observe s1 = S
)m",
                                       "m.txt");
    // The '\' joins the indented next line, and the run of spaces between the two parts becomes
    // one space.
    EXPECT_EQ(m.title, "a test scheme");
    // Lines with arrows make this a file of reactions rather than rate expressions.
    EXPECT_EQ(m.form, MechanismForm::MASS_ACTION);
    // Species are numbered in order of first appearance (E 0, S 1, ES 2, P 3), and the observation
    // factors below are indexed the same way.
    ASSERT_EQ(m.species.size(), 4u);
    EXPECT_EQ(m.species[0].name, "E");
    EXPECT_EQ(m.species[3].name, "P");
    EXPECT_EQ(m.species[1].initial.kind, InitialKind::S0);
    EXPECT_EQ(m.species[0].initial.kind, InitialKind::ENZYME);
    EXPECT_EQ(m.species[3].initial.kind, InitialKind::COLUMN);
    EXPECT_EQ(m.species[3].initial.column, "P0 (uM)");
    // ES has no 'initial' line, so it starts as the number 0.
    EXPECT_EQ(m.species[2].initial.kind, InitialKind::NUMBER);
    EXPECT_EQ(m.species[2].initial.number, 0.0);
    ASSERT_EQ(m.reactions.size(), 2u);
    // The second reaction's right side is E then 2 P, so entry 1 is P with coefficient 2.
    EXPECT_EQ(m.reactions[1].right[1].coefficient, 2);
    // For '<=>', the second constant after the colon (k-1) becomes the backward rate, stored as
    // its index among the constants.
    EXPECT_EQ(m.reactions[0].backward, m.constant_index("k-1"));
    ASSERT_EQ(m.constants.size(), 3u);
    // A comment after a constant's line is kept as that constant's meaning.
    EXPECT_EQ(m.constants[0].meaning, "binding");
    EXPECT_EQ(m.constants[1].scope, ConstantScope::HELD);
    // The minus in k-1 becomes "_minus_" in the symbol that expressions use, as the derived
    // expression below shows.
    EXPECT_EQ(m.constants[1].symbol, "k_minus_1");
    EXPECT_EQ(m.constants[2].scope, ConstantScope::PER_GROUP);
    EXPECT_EQ(m.constants[2].value, 20.0);
    // Only constants that are not held are fitted: k1 (0) and kcat (2). A per-group constant still
    // counts as fitted.
    EXPECT_EQ(m.fitted, (std::vector<int>{0, 2}));
    ASSERT_EQ(m.derived.size(), 2u);
    EXPECT_EQ(m.derived[0].expression, "(k_minus_1 + kcat)/k1");
    EXPECT_EQ(m.derived[1].name, "kcat/Km");
    // A derived name that contains a slash is accepted, but its symbol is left empty.
    EXPECT_EQ(m.derived[1].symbol, "");
    const Observation* product = m.observation("product");
    ASSERT_NE(product, nullptr);
    // "2*P - 0.5*S + 0.1" is split into an offset of 0.1 and one factor per species index: P 2, S
    // -0.5, and 0 for E, which is absent.
    EXPECT_DOUBLE_EQ(product->offset, 0.1);
    EXPECT_DOUBLE_EQ(product->factor[3], 2.0);
    EXPECT_DOUBLE_EQ(product->factor[1], -0.5);
    EXPECT_DOUBLE_EQ(product->factor[0], 0.0);
    ASSERT_NE(m.observation("s1"), nullptr);
    // The substrate's curves read the species that starts at S0, unless the file says.
    ASSERT_NE(m.observation("substrate"), nullptr);
    // With no 'observe substrate' line, a default observation reads S (index 1), the species
    // started at S0, with factor 1.
    EXPECT_EQ(m.observation("substrate")->factor[1], 1.0);
}

// Each case must throw formats::InputError, and its message must contain the expected piece.
// Faults on a line are prefixed "m.txt:N:", while empty or oversized text carries the file name
// alone.
TEST(MechanismReader, RefusesEveryFaultWithItsLine) {
    const std::string scheme = "S -> P : k\nconstant k = 1\n";
    struct Case {
        std::string text;
        std::string message;  // what the one line must say
    };
    const std::vector<Case> cases = {
        {"", "m.txt: no reaction and no rate expression"},
        {"# only a comment\n", "no reaction and no rate expression"},
        {"S -> P : k\n", "m.txt:1: S -> P: no constant 'k': declare it"},
        {scheme + "S -> P\n", "m.txt:3: a reaction without its constants"},
        {scheme + "S <=> P : k\n", "m.txt:3: S <=> P: 1 constants after ':': expected two"},
        {scheme + "S -> P -> Q : k\n", "m.txt:3: more than one arrow"},
        {scheme + "S + -> P : k\n", "m.txt:3: a missing species"},
        {scheme + "12 S -> P : k\n", "m.txt:3: coefficient '12': expected 1 to 9"},
        {scheme + "S - X -> P : k\n", "m.txt:3: 'S - X' is no species' name"},
        {"S -> P : k\nconstant k = fast\n", "m.txt:2: constant k: 'fast' is no number"},
        {"S -> P : k\nconstant k = 1 fixed\n", "m.txt:2: constant k: 'fixed' after the value"},
        {"S -> P : k\nconstant k = 0\n", "m.txt:2: constant k starts at 0: a fitted constant"},
        {"S -> P : k\nconstant k = 1\nconstant k = 2\n", "m.txt:3: 'k' names both"},
        {"S -> P : exp\nconstant exp = 1\n", "m.txt:2: 'exp' is muParser's own name"},
        {scheme + "constant unused = 1\n", "m.txt:3: constant unused is used by no reaction"},
        {scheme + "dS/dt = -k*S\n", "m.txt:3: a rate expression in a file of reactions"},
        {"dS/dt = -k*S*X\nconstant k = 1\n", "m.txt:1: dS/dt = -k*S*X: Unexpected token \"X\""},
        {"dS/dt = -k*(S\nconstant k = 1\n", "m.txt:1: dS/dt = -k*(S: Missing parenthesis"},
        {"dS/dt = -k*S, 2\nconstant k = 1\n", "m.txt:1: dS/dt = -k*S, 2: several expressions"},
        {"dS/dt = k = S\nconstant k = 1\n", "m.txt:1: dS/dt = k = S: an '=' inside"},
        {"dS/dt = -k*S\ndS/dt = -S\nconstant k = 1\n", "m.txt:2: a second equation for dS/dt"},
        {scheme + "initial X = S0\n", "m.txt:3: initial X: no such species"},
        {scheme + "initial S = S0\ninitial S = 2\n", "m.txt:4: a second initial value of S"},
        {scheme + "initial S = -1\n", "m.txt:3: initial S: a concentration below 0"},
        {scheme + "initial S = lots\n", "m.txt:3: initial S = 'lots': expected S0, enzyme"},
        {scheme + "initial S = column\n", "m.txt:3: expected 'column \"HEADER\"'"},
        {scheme + "observe product = P*P\n", "m.txt:3: observe product: not a linear combination"},
        {scheme + "observe product = k*P\n", "m.txt:3: observe product: Unexpected token \"k\""},
        {scheme + "observe product = P\nobserve product = S\n", "m.txt:4: a second 'observe"},
        {scheme + "derived K = 1/k\nderived K = 2/k\n", "m.txt:4: a second derived constant K"},
        {scheme + "derived K = S/k\n", "m.txt:3: derived K: Unexpected token \"S\""},
        {scheme + "title a\ntitle b\n", "m.txt:4: a second title"},
        {scheme + "S to P\n", "m.txt:3: 'S to P' is no statement"},
        {scheme + "S -> P : k \\\n", "m.txt:3: the last line ends in '\\'"},
        {std::string(MAX_MECHANISM_BYTES + 1, '#'), "m.txt: larger than"},
        {scheme + std::string("observe product = 2*P\0+S\n", 25), "m.txt:3: a control character"},
        {scheme + ": S -> P : k\n", "m.txt:3: no arrow before the ':'"},
        {"S -> P : " + std::string(65, 'k') + "\nconstant " + std::string(65, 'k') + " = 1\n",
         "m.txt:2: '" + std::string(65, 'k') + "' is no constant's name"},
        {"dS/dt = -k*S" + std::string(4000, '1').insert(0, "+") + "\nconstant k = 1\n",
         "an expression longer than 4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        try {
            read_mechanism(c.text, "m.txt");
            // Reached only when nothing was thrown. An exception of another type leaves the loop
            // and gtest fails the test.
            ADD_FAILURE() << "read without complaint";
        } catch (const formats::InputError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            // A message must be one line, with no newline anywhere in it.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// Each limit of the reader, at the limit (read) and one past it (refused with its reason).
TEST(MechanismReader, EachLimitAtItAndOnePast) {
    // A valid base used to fill the byte limit exactly in the last two cases.
    const std::string scheme = "S -> P : k\nconstant k = 1\n";
    std::string zeros;  // "+0" 1997 times: with "-k*S*1" an expression of 4000 characters
    // The pairs give 3994 characters. The case with "*10" in place of "*1" adds one digit, making
    // 4001, one past the limit.
    for (int i = 0; i < 1997; ++i)
        zeros += "+0";
    // Names exactly MAX_NAME_LENGTH long must be read, and one longer refused, both as a constant
    // and as a species.
    const std::string name64(MAX_NAME_LENGTH, 'k'), name65(MAX_NAME_LENGTH + 1, 'k');
    struct Case {
        std::string text;
        std::string message;  // "" where the text is read
    };
    // Coefficients are tested alone (9 read, 10 refused) and summed over the same species (4 + 5 =
    // 9 read, 5 + 5 = 10 refused). The '#' padding is a comment, so a file filled exactly to
    // MAX_MECHANISM_BYTES still reads.
    const std::vector<Case> cases = {
        {"9 S -> P : k\nconstant k = 1\n", ""},
        {"10 S -> P : k\nconstant k = 1\n", "m.txt:1: coefficient '10': expected 1 to 9"},
        {"4 S + 5 S -> P : k\nconstant k = 1\n", ""},
        {"5 S + 5 S -> P : k\nconstant k = 1\n", "m.txt:1: S: a coefficient above 9"},
        {"S -> P : " + name64 + "\nconstant " + name64 + " = 1\n", ""},
        {"S -> P : " + name65 + "\nconstant " + name65 + " = 1\n", "is no constant's name"},
        {name64 + " -> P : k\nconstant k = 1\n", ""},
        {name65 + " -> P : k\nconstant k = 1\n", "is no species' name"},
        {"dS/dt = -k*S*1" + zeros + "\nconstant k = 1\n", ""},
        {"dS/dt = -k*S*10" + zeros + "\nconstant k = 1\n", "an expression longer than 4000"},
        {scheme + std::string(MAX_MECHANISM_BYTES - scheme.size(), '#'), ""},
        {scheme + std::string(MAX_MECHANISM_BYTES - scheme.size() + 1, '#'), "m.txt: larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60) + " (" + std::to_string(c.text.size()) + " bytes)");
        try {
            const Mechanism m = read_mechanism(c.text, "m.txt");
            // An empty expected message marks a case that must be read.
            EXPECT_EQ(c.message, "") << "read without complaint";
            // Every case that is read declares exactly one constant (k or the long name), so a
            // count of 1 confirms the whole file was taken in.
            EXPECT_EQ(m.constants.size(), 1u);
        } catch (const formats::InputError& e) {
            const std::string message = e.what();
            // A refusal where a read was expected fails here.
            EXPECT_NE(c.message, "") << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

}  // namespace
