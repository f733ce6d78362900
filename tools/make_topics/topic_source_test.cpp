/*
 * Tests the topic compiler from two sides. The fixture builds a valid in-memory source for
 * category 1, and the cases edit single lines of it, join them into text and compile that,
 * checking either the exact record bytes or the line and reason of the refusal. The remaining
 * tests read the generated topic files from the build directory and compare them with a fresh
 * compile of their sources and with bytes written out by hand. Both sides count lines, topics and
 * records from 1, so an index into a vector or string subtracts one.
 */
#include "topic_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cp860.h"
#include "program/tables/place_catalogue.h"

namespace ondefica::topic_source {
namespace {

// Line numbers in the good source below: topic k has its heading on line h(k) and its
// text line n on line t(k, n); a blank line follows each topic.
constexpr int h(int topic) {
    return 1 + 16 * (topic - 1);
}
constexpr int t(int topic, int n) {
    return h(topic) + n;
}

// A complete, valid source for category 1, kept as lines so that a case can spoil one.
class TopicSourceTest : public ::testing::Test {
  protected:
    std::vector<std::string> lines;

    // Runs before each test, so edits to the lines don't leak from one test to another. The
    // headings come from the catalogue, whose names are in code page 860, and must be converted
    // because the source is UTF-8.
    void SetUp() override {
        const auto rows = category_rows(1);
        for (int k = 1; k <= topics_per_file; ++k) {
            lines.push_back("= " + cp860_to_utf8(rows[k - 1].name));
            for (int n = 1; n <= records_per_topic; ++n)
                lines.push_back("Tópico " + std::to_string(k) + ", linha " + std::to_string(n));
            lines.push_back("");
        }
    }
    // Takes a line number as given by h and t. Those numbers fit only while no line has been
    // inserted or erased before the place meant.
    std::string& at(int line_number) { return lines[line_number - 1]; }

    std::string source() const {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
};

TEST_F(TopicSourceTest, GoodSourceGivesPaddedCodePage860Records) {
    at(t(1, 1)) = "Ação";                      // A, ç, ã, o
    at(t(24, 14)) = "Última linha: «ó» e ª.";  // the last record of the file
    // The longest line allowed. The loop counts bytes, so it stops at 71 bytes, which are 70
    // characters; a limit measured in bytes would wrongly refuse this line.
    std::string seventy = "É";
    while (seventy.size() < 71) seventy += "x";  // É is two bytes in UTF-8: 70 characters
    at(t(2, 3)) = seventy;

    const auto compiled = compile_topic_source(source(), 1);
    // The message after << is evaluated only when the assertion fails, which is when error holds a
    // value to dereference.
    ASSERT_TRUE(compiled.ok()) << compiled.error->line << ": " << compiled.error->reason;
    // 24 topics of 14 records of 72 bytes: 336 * 72 = 24192.
    ASSERT_EQ(compiled.records.size(), 24192u);

    auto record = [&](int n) { return compiled.records.substr(72 * (n - 1), 72); };
    EXPECT_EQ(record(1), "A\x87\x84o" + std::string(68, ' '));
    EXPECT_EQ(record(1 * 14 + 3), "\x90" + std::string(69, 'x') + "  ");
    EXPECT_EQ(record(336), "\x96ltima linha: \xAE\xA2\xAF e \xA6." + std::string(50, ' '));
    EXPECT_EQ(record(2), "T\xA2pico 1, linha 2" + std::string(55, ' '));
    // Text fills at most the first 70 bytes, so the last byte of a record must be padding.
    for (int n = 1; n <= 336; ++n) EXPECT_EQ(record(n)[71], ' ') << "record " << n;
}

TEST_F(TopicSourceTest, CommentsBlankLinesLineEndsAndByteOrderMarkAreIgnored) {
    const auto plain = compile_topic_source(source(), 1);
    ASSERT_TRUE(plain.ok());

    lines.insert(lines.begin(), {"# Locais naturais", "", "   "});
    // Skips the 3 lines just inserted and the 16 of topic 1, so the comment lands right before the
    // second heading. Inside the 14 text lines it would not be an ignored line.
    lines.insert(lines.begin() + 3 + 16, {"# entre dois tópicos", ""});
    std::string text = "\xEF\xBB\xBF";
    for (const auto& line : lines) text += line + "\r\n";
    text.pop_back();
    text.pop_back();  // no line end after the last line
    const auto decorated = compile_topic_source(text, 1);
    ASSERT_TRUE(decorated.ok()) << decorated.error->line << ": " << decorated.error->reason;
    EXPECT_EQ(decorated.records, plain.records);
}

// The spoil functions are plain pointers, so the lambdas in the table can't capture anything.
struct BadSource {
    const char* what;
    void (*spoil)(std::vector<std::string>&);
    int line;                // the line the message must name
    const char* reason_has;  // a piece of the reason
};

// The expected line is counted in the spoiled source, after insertions and removals. A topic with
// too few lines is reported at its heading, one with too many at the first surplus line.
const BadSource bad_sources[] = {
    {"23 topics", [](auto& l) { l.resize(16 * 23); }, 16 * 23, "23 topics"},
    {"25 topics",
     [](auto& l) {
         // The extra topic has its full 14 lines, so the only fault is that it is the 25th.
         l.push_back("= O MONTE EVERESTE");
         for (int n = 0; n < 14; ++n) l.push_back("mais");
     },
     h(25), "more than 24 topics"},
    {"a topic of 13 lines", [](auto& l) { l.erase(l.begin() + t(5, 6) - 1); }, h(5),
     "\"O PÃO DE AÇÚCAR\" has 13 lines"},
    {"a topic of 15 lines", [](auto& l) { l.insert(l.begin() + t(3, 1) - 1, "a mais"); }, t(3, 15),
     "more than 14 lines"},
    {"a blank line inside the 14 lines", [](auto& l) { l[t(6, 7) - 1] = ""; }, h(6), "has 6 lines"},
    {"a blank line under the heading", [](auto& l) { l.insert(l.begin() + 1, ""); }, h(1),
     "has 0 lines"},
    {"text after the 14 lines and a blank line",
     [](auto& l) { l.insert(l.begin() + t(4, 14) + 1, "perdida"); }, t(4, 14) + 2,
     "text after the 14 lines of \"O MONTE ARARAT\""},
    {"two topics in the wrong order", [](auto& l) { std::swap(l[h(3) - 1], l[h(4) - 1]); }, h(3),
     "should be \"= O VULCÃO ETNA\""},
    {"a name of another category", [](auto& l) { l[h(8) - 1] = "= A ESFINGE DE GIZÉ"; }, h(8),
     "should be \"= O RIO NILO\""},
    {"a heading in lower case", [](auto& l) { l[0] = "= O Monte Evereste"; }, 1,
     "= O MONTE EVERESTE"},
    {"a heading without the blank", [](auto& l) { l[0] = "=O MONTE EVERESTE"; }, 1,
     "= O MONTE EVERESTE"},
    {"a heading with a trailing blank", [](auto& l) { l[h(24) - 1] = "= A FÉRTIL LEZÍRIA "; },
     h(24), "= A FÉRTIL LEZÍRIA"},
    {"a heading that ends in a foreign character",
     [](auto& l) { l[h(2) - 1] = "= A MONTANHA KILIMANJARO\u2014"; }, h(2), "should be"},
    {"a line of 71 characters", [](auto& l) { l[t(10, 4) - 1] = "Á" + std::string(70, 'a'); },
     t(10, 4), "71 characters long"},
    {"a curly quote", [](auto& l) { l[t(2, 2) - 1] = "o \u201Ctecto\u201D do mundo"; }, t(2, 2),
     "character 3 (U+201C) is not in code page 860"},
    {"an em dash", [](auto& l) { l[t(7, 14) - 1] = "rio \u2014 canyon"; }, t(7, 14), "U+2014"},
    {"a tab", [](auto& l) { l[t(11, 1) - 1] = "rio\tlargo"; }, t(11, 1), "character 4 is a tab"},
    {"a control character", [](auto& l) { l[t(12, 9) - 1] = "sino\x07"; }, t(12, 9),
     "control character (U+0007)"},
    {"a symbol that becomes a control code", [](auto& l) { l[t(13, 3) - 1] = "\u263A ola"; },
     t(13, 3), "becomes a control code"},
    {"broken UTF-8", [](auto& l) { l[t(14, 6) - 1] = "a\xC3 b"; }, t(14, 6),
     "character 2 is not valid UTF-8"},
    {"a year after 1987", [](auto& l) { l[t(9, 5) - 1] = "Em 1990 a torre fechou."; }, t(9, 5),
     "the year 1990"},
    {"a later country split over two lines",
     [](auto& l) {
         // The word is broken by a hyphen at the line end, so it is found only if the two lines
         // are joined. The fault is reported at the line where the word starts.
         l[t(15, 1) - 1] = "no Sudoeste da Eslové-";
         l[t(15, 2) - 1] = "nia, perto de Itália.";
     },
     t(15, 1), "\"Eslovénia\" was not a country"},
    {"the country of the time on the next topic's page",
     [](auto& l) {
         // The two names stand in neighbouring topics: a mention in topic 5 must not excuse the
         // one in topic 4, since each topic is judged alone.
         l[t(4, 3) - 1] = "perto da Arménia.";
         l[t(5, 1) - 1] = "na União Soviética.";
     },
     t(4, 3), "Arménia"},
    {"text before the first heading",
     [](auto& l) {
         l.insert(l.begin(), {"# ok", "Olá"});
     },
     2, "text before the first heading"},
    {"an empty file", [](auto& l) { l.clear(); }, 1, "0 topics"},
};

TEST_F(TopicSourceTest, FaultySourcesAreRefusedAtTheRightLine) {
    const auto pristine = lines;
    for (const auto& bad : bad_sources) {
        SCOPED_TRACE(bad.what);
        // Each case starts from the untouched lines, because SetUp runs once for the whole test
        // and not once per case.
        lines = pristine;
        bad.spoil(lines);
        const auto compiled = compile_topic_source(source(), 1);
        // Stops the test when a faulty source is accepted, as the lines below dereference the
        // error. The EXPECT checks let the remaining cases run.
        ASSERT_FALSE(compiled.ok());
        EXPECT_TRUE(compiled.records.empty());
        EXPECT_EQ(compiled.error->line, bad.line);
        EXPECT_NE(compiled.error->reason.find(bad.reason_has), std::string::npos)
            << compiled.error->reason;
    }
}

TEST_F(TopicSourceTest, ALaterCountryPassesWithTheCountryOfTheTimeOnItsPage) {
    at(t(4, 3)) = "perto da Arménia,";
    // The country of the time stands 11 lines below the later one, but in the same topic, which is
    // enough. The 1993 is a measure in metres and must not be refused as a year after 1987.
    at(t(4, 14)) = "uma das repúblicas da União Soviética; a Torre tem 1993 metros.";
    const auto compiled = compile_topic_source(source(), 1);
    EXPECT_TRUE(compiled.ok()) << compiled.error->line << ": " << compiled.error->reason;
}

TEST_F(TopicSourceTest, HeadingsAreCheckedAgainstTheGivenCategory) {
    // The source is valid for category 1, so the very first heading is refused, and the reason
    // gives the name category 3 expects there.
    const auto other = compile_topic_source(source(), 3);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error->line, 1);
    EXPECT_NE(other.error->reason.find("AS PIRÂMIDES DE GIZÉ"), std::string::npos);
}

// The topic files of the build, checked against their sources.
struct TopicFile {
    int category;
    const char* source;
    const char* name;
};
const TopicFile topic_files[] = {{1, "locnat.txt", "LOCNAT.TXT"},
                                 {2, "arte.txt", "ARTE.TXT"},
                                 {3, "monument.txt", "MONUMENT.TXT"},
                                 {4, "loccel.txt", "LOCCEL.TXT"}};

std::string read_all(const std::filesystem::path& path) {
    // Binary mode keeps every byte as stored, line ends included, which the size and byte
    // comparisons rely on. A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first text line of a source, found without the parser: the line after the
// first line that starts with "= ".
std::string first_text_line(const std::string& source) {
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line) && !line.starts_with("= ")) {
    }
    std::getline(in, line);
    // The stream splits at LF only, so a CR LF source leaves a CR at the end of the line.
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

TEST(TopicFiles, GeneratedFilesMatchTheirSources) {
    int checked = 0;
    for (const auto& file : topic_files) {
        SCOPED_TRACE(file.name);
        const std::filesystem::path source_path =
            std::filesystem::path(ONDEFICA_SOURCE_DIR) / "content/topics" / file.source;
        // A category without a source is passed over, but once the source exists its generated
        // file must exist too. If no category has a source, the test is reported as skipped rather
        // than passed.
        if (!std::filesystem::exists(source_path)) continue;
        const std::filesystem::path data_path =
            std::filesystem::path(ONDEFICA_BUILD_DATA_DIR) / file.name;
        ASSERT_TRUE(std::filesystem::exists(data_path));
        const std::string data = read_all(data_path);
        ASSERT_EQ(data.size(), 24192u);

        const std::string source = read_all(source_path);
        const auto compiled = compile_topic_source(source, file.category);
        ASSERT_TRUE(compiled.ok()) << compiled.error->line << ": " << compiled.error->reason;
        // Comparing inside EXPECT_TRUE keeps a failure to this short message instead of printing
        // both 24192-byte strings.
        EXPECT_TRUE(data == compiled.records) << "out of date";

        // A second route to the first record, without the parser, so a fault shared by the
        // generated file and the fresh compile can still show up.
        const auto first = utf8_to_cp860(first_text_line(source));
        ASSERT_TRUE(first.ok());
        EXPECT_EQ(data.substr(0, 72), first.bytes + std::string(72 - first.bytes.size(), ' '));
        for (std::size_t n = 0; n < 336; ++n) {
            const std::string_view record(data.data() + 72 * n, 72);
            EXPECT_EQ(record[71], ' ') << "record " << n + 1;
            // The cast matters where char is signed: accented letters lie at 0x80 and above and
            // would compare as negative.
            for (const char c : record)
                EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "record " << n + 1;
        }
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no topic source yet";
}

// Two records of the natural places' file, spelled out byte by byte: the first line of
// the first topic and the last line of the last one.
TEST(TopicFiles, NaturalPlacesFileHoldsItsKnownLines) {
    const std::filesystem::path data_path =
        std::filesystem::path(ONDEFICA_BUILD_DATA_DIR) / "LOCNAT.TXT";
    // Unlike the test above, this one has no skip: the file must have been generated.
    ASSERT_TRUE(std::filesystem::exists(data_path));
    const std::string data = read_all(data_path);
    ASSERT_EQ(data.size(), 24192u);
    // The text is exactly 70 characters, so only the two padding blanks follow it.
    EXPECT_EQ(data.substr(0, 72),
              "O Evereste \x82 a montanha mais alta da Terra: o seu cume ergue-se a 8848  ");
    // Record 336 starts at byte 72 * 335 = 24120; its 38 characters and 34 blanks fill the last 72
    // bytes.
    EXPECT_EQ(data.substr(72 * 335, 72),
              "ponte liga ali as duas margens do rio." + std::string(34, ' '));
}

}  // namespace
}  // namespace ondefica::topic_source
