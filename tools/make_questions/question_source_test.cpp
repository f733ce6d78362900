#include "question_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ondefica {
namespace {

// A record as the tool should write it: the text blank-padded to 62 bytes.
std::string padded(std::string text) {
    text.resize(question_record_length, ' ');
    return text;
}

const char* const two_questions =
    "# a comment before the first block\n"
    "? Onde fica a Torre de Belém?\n"
    "+ Lisboa\n"
    "- Porto\n"
    "- Coimbra\n"
    "\n"
    "\n"
    "# comments may stand between blocks\n"
    "? QUAL É O RIO MAIS COMPRIDO?\n"
    "+ NILO\n"
    "-  NILO\n"  // a leading blank makes a different record
    "- AMAZONAS";

TEST(QuestionSource, BuildsPaddedCodePageRecordsInOrder) {
    const QuestionFileBuild build = build_question_file(two_questions, 2);
    ASSERT_TRUE(build.ok()) << build.error_line << ": " << build.reason;
    const std::string expected = padded("Onde fica a Torre de Bel\x82m?") + padded("Lisboa") +
                                 padded("Porto") + padded("Coimbra") +
                                 padded("QUAL \x90 O RIO MAIS COMPRIDO?") + padded("NILO") +
                                 padded(" NILO") + padded("AMAZONAS");
    EXPECT_EQ(build.records, expected);
}

TEST(QuestionSource, AcceptsOtherLineEndingsAndSixtyTwoCharacters) {
    const std::string longest(62, 'X');
    const std::string source =
        "\xEF\xBB\xBF? " + longest + "\r\n+ Sim\r\n- N\xC3\xA3o\r\n- Talvez\r\n";
    const QuestionFileBuild build = build_question_file(source, 1);
    ASSERT_TRUE(build.ok()) << build.error_line << ": " << build.reason;
    EXPECT_EQ(build.records, longest + padded("Sim") + padded("N\x84o") + padded("Talvez"));
}

struct BadSource {
    const char* what;
    std::string source;
    int line;
    const char* reason;  // a word the refusal must give
};

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string good_block = "? P\n+ A\n- B\n- C\n";

// A faulty block followed by a sound one, so that the fault, not the count of
// questions, is what must be refused.
std::string followed_by_good(const std::string& faulty) {
    return faulty + "\n" + good_block;
}

TEST(QuestionSource, RefusesFaultySourcesAtTheFaultyLine) {
    const std::vector<BadSource> cases = {
        {"too few questions", good_block + "\n# nothing more\n", 6, "are needed"},
        {"too many questions", good_block + "\n" + good_block + "\n# a third\n" + good_block, 12,
         "holds only"},
        {"empty source", "", 1, "are needed"},
        {"block of three lines", good_block + "\n? P\n+ A\n- B\n\n" + good_block, 8,
         "ends after 3"},
        {"block of three lines at the end", good_block + "\n" + good_block + "\n? P\n+ A\n- B", 13,
         "ends after 3"},
        {"fifth line in a block", good_block + "- D\n\n" + good_block, 5, "fifth"},
        {"no question first", followed_by_good("+ A\n? P\n- B\n- C\n"), 1, "question"},
        {"two right answers", followed_by_good("? P\n+ A\n+ B\n- C\n"), 3, "wrong answers"},
        {"no right answer", followed_by_good("? P\n- A\n- B\n- C\n"), 2, "right answer"},
        {"unknown marker", followed_by_good("? P\n+ A\n* B\n- C\n"), 3, "must start"},
        {"marker without blank", followed_by_good("? P\n+A\n- B\n- C\n"), 2, "must start"},
        {"empty text", followed_by_good("? P\n+ A\n- \n- C\n"), 3, "empty"},
        {"63 characters", followed_by_good("? P\n+ A\n- B\n- " + std::string(63, 'c') + "\n"), 4,
         "63 characters"},
        {"63 accented characters",
         followed_by_good("? " + repeated("\xC3\xA7", 63) + "\n+ A\n- B\n- C\n"), 1,
         "63 characters"},  // ç
        {"wrong equal to right", followed_by_good("? P\n+ Roma\n- Roma\n- Paris\n"), 3,
         "same as the right"},
        {"wrong equal to right after padding", followed_by_good("? P\n+ Roma\n- Paris\n- Roma  \n"),
         4, "same as the right"},
        {"wrong answers alike", followed_by_good("? P\n+ Roma\n- Paris\n- Paris\n"), 4,
         "two wrong"},
        {"character outside the code page", followed_by_good("? P\n+ 10 \xE2\x82\xAC\n- B\n- C\n"),
         2, "not in code page"},  // €
        {"symbol held by a control code", followed_by_good("? P\n+ A\n- B \xE2\x99\xA5\n- C\n"), 3,
         "control code"},  // ♥
        {"malformed UTF-8", followed_by_good("? P\xC3\n+ A\n- B\n- C\n"), 1, "UTF-8"},
        {"tab in a text", followed_by_good("? P\n+ A\tB\n- B\n- C\n"), 2, "a tab"},
        {"tab on a blank line", good_block + "\t\n" + good_block, 5, "a tab"},
        {"control character", followed_by_good("? P\n+ A\n- B\n- C\x07\n"), 4, "control character"},
        {"a later country among the wrong answers",
         followed_by_good("? EM QUE PAÍS FICA O MONTE ARARAT?\n+ TURQUIA\n- IRÃO\n- ARMÉNIA\n"), 4,
         "\"Arménia\" was not a country"},
        {"a renamed city as an option",
         followed_by_good("? ONDE FICA A PRAÇA VERMELHA?\n+ MOSCOVO\n- SÃO PETERSBURGO\n- KIEV\n"),
         3, "Leninegrado"},
        {"a later year in a question", followed_by_good("? O QUE ABRIU EM 1989?\n+ A\n- B\n- C\n"),
         1, "the year 1989"},
    };
    for (const BadSource& c : cases) {
        const QuestionFileBuild build = build_question_file(c.source, 2);
        EXPECT_FALSE(build.ok()) << c.what;
        EXPECT_EQ(build.error_line, c.line) << c.what << ": " << build.reason;
        EXPECT_NE(build.reason.find(c.reason), std::string::npos) << c.what << ": " << build.reason;
        EXPECT_TRUE(build.records.empty()) << c.what;
    }
}

// The question and its answers are one page: the country of the time may stand in
// the question while an answer names its republic.
TEST(QuestionSource, AQuestionAndItsAnswersAreReadAsOnePage) {
    const std::string source =
        "? QUE REPÚBLICA DA U.R.S.S. AVISTA O ARARAT?\n+ ARMÉNIA\n- UCRÂNIA\n- LETÓNIA\n";
    const QuestionFileBuild build = build_question_file(source, 1);
    EXPECT_TRUE(build.ok()) << build.error_line << ": " << build.reason;
}

TEST(QuestionSource, TheQuestionnaireBuildsEightyQuestions) {
    std::ifstream in(std::string(ONDEFICA_SOURCE_DIR) + "/content/questions.txt", std::ios::binary);
    ASSERT_TRUE(in) << "content/questions.txt cannot be read";
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const QuestionFileBuild build = build_question_file(source);
    ASSERT_TRUE(build.ok()) << "questions.txt:" << build.error_line << ": " << build.reason;
    EXPECT_EQ(build.records.size(), 19840u);
}

}  // namespace
}  // namespace ondefica
