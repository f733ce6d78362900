// The questionnaire run in the headless host against a question file of its own, where
// every right answer is recognisable and one wrong answer of each question differs from
// the right one only in the record's last byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/screen_text.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/menu/menu_screens.h"
#include "program/quiz/quiz_rules.h"
#include "program/quiz/quiz_screens.h"
#include "program/tables/quiz_intro.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// Pads k to two places so that the texts built from it keep one width: 7 gives "07" and 80 gives
// "80". The run-out test relies on this when it cuts 11 characters, "PERGUNTA " and two digits,
// out of a dumped row.
std::string two_digits(int k) {
    return std::string(k < 10 ? "0" : "") + std::to_string(k);
}

// The text comes by value because resize changes it in place: a short one is filled with blanks up
// to the record length, and a longer one would be cut there without notice.
std::string record_of(std::string text) {
    text.resize(question_record_length, ' ');
    return text;
}

// Longer than the 32 characters that the wrong-answer message repeats.
std::string right_answer(int k) {
    // "CERTA 07 " takes 9 characters, the letters 26 and the digits 10, so 45 in all before the
    // padding. The first 32 end at the letter W, which lets a verdict that repeats too much or too
    // little be told from the right one.
    return record_of("CERTA " + two_digits(k) + " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

// The right answer with its last byte changed: it shows the same but is wrong.
std::string near_twin(int k) {
    std::string text = right_answer(k);
    // The right answer fills less than its record, so the byte replaced here is a padding blank.
    // Only a comparison of the whole record tells the two apart; one that trims blanks or stops at
    // 32 characters would count this answer as right.
    text.back() = '.';
    return text;
}

// Builds the file as the run reads it: question k starts at record 4k - 3 (1, 5, ..., 317), and
// the offsets after it are 1 for the right answer, 2 for the plain wrong one and 3 for the near
// twin. The order matters, since judge_answer takes offset 1 as the right one and Player::answer
// picks its slots by these numbers.
std::string fixture_file() {
    std::string bytes;
    for (int k = 1; k <= questions_in_file; ++k) {
        bytes += record_of("PERGUNTA " + two_digits(k) + "?");
        bytes += right_answer(k);
        bytes += record_of("ERRADA " + two_digits(k));
        bytes += near_twin(k);
    }
    return bytes;
}

// The run starts at the questionnaire, as the menu's dispatch does for option 7.
void start_at_questionnaire(App& app) {
    // The choice is set before go_to, because control does not come back from it. at_main_menu
    // later expects to find this same 7, and an Enter at the menu then opens the questionnaire
    // again.
    app.state.menu_choice = 7;
    go_to(quiz_start);
}

// Screen cells hold one CP860 byte per character, while the literals here are UTF-8, where "Á" or
// "»" takes two bytes. Expected texts with such characters must pass through this, or both their
// bytes and their widths would differ from the cells.
std::string cp(std::string_view utf8_text) {
    return utf8_to_cp860(utf8_text).bytes;
}

// Makes two script lines, the press and a wait. The wait gives the program time to act on the key
// before the next line, so its length decides which screen the following press or check meets.
std::string key(const std::string& name, double wait = 0.3) {
    std::ostringstream out;
    out << "key " << name << "\nwait " << wait << "\n";
    return out.str();
}

std::string repeat(const std::string& lines, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += lines;
    return out;
}

// Script lines from the start of the run to the first question.
const std::string to_intro = "wait 1\n";
// Built from to_intro when the program starts, which works because constants of one source file
// are initialised in the order they are defined. Moving this above to_intro would read an unbuilt
// string.
const std::string to_question = to_intro + key("SPACE", 0.5);
// Joins the mode's key, the presses of UP and the Enter that starts the run. With "S" and 27
// presses the limit is 30 + 27 * 10 = 300 seconds; with "N" and none it is 10 questions.
std::string to_run(const std::string& mode_key, int ups = 0) {
    return to_question + key(mode_key, 0.5) + repeat(key("UP", 0.1), ups) + key("ENTER", 1.0);
}
// Seconds of script time up to the Enter that starts the run (before its wait).
double run_enter_time(int ups = 0) {
    // Adds up the waits written by to_run before its Enter: 1 for the introduction, 0.5 after
    // SPACE, 0.5 after the mode's key and 0.1 for each UP, so 2.0 without any UP. A change to a
    // wait in to_question or to_run must be made here too, or the times measured from the Enter
    // shift.
    return 1 + 0.5 + 0.5 + 0.1 * ups;
}

// A data folder of its own holding the fixture question file.
class QuizFolder {
  public:
    explicit QuizFolder(const std::string& name) : folder_("quiz-" + name) {
        write_question_file(fixture_file());
    }

    void write_question_file(const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a run started next finds the whole file. Opening it drops the former contents, which
        // lets a test replace the fixture, and binary mode keeps the bytes as given.
        std::ofstream(folder_ / std::string(question_file_name), std::ios::binary) << bytes;
    }
    void remove_question_file() const { fs::remove(folder_ / std::string(question_file_name)); }

    // Starts a new headless run from the beginning on this folder, so nothing but the folder's
    // files passes from one call to the next. A script error or an exit of the program is reported
    // as a failed expectation, yet the run is still returned and the caller goes on with it. The
    // sound log is written on request, under one name that a later run with sound uses again.
    std::unique_ptr<HeadlessRun> run(const std::string& script, bool sound = false) const {
        HeadlessRunOptions o;
        o.data_folder = folder_.path().string();
        o.first = start_at_questionnaire;
        if (sound) o.sound_log_path = path("sound.log");
        auto r = run_headless_script(script, o);
        EXPECT_TRUE(r->error.empty()) << r->error;
        EXPECT_FALSE(r->exited);
        return r;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

  private:
    TempFolder folder_;
};

class QuestionnaireTest : public ::testing::Test {
  protected:
    // GoogleTest has already set the current test when it constructs the fixture, so the folder
    // can take the test's name here.
    QuestionnaireTest() : data(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    std::unique_ptr<HeadlessRun> run(const std::string& script, bool sound = false) {
        return data.run(script, sound);
    }
    std::string dump_path(const std::string& name) const { return data.path(name); }

    QuizFolder data;
};

// Being back at the menu also means having cleaned up: besides the menu's screen mode and the kept
// choice, the one-second timer must be off and the question file closed. An exit from the
// questionnaire that forgot either one would fail here.
bool at_main_menu(const HeadlessRun& r) {
    return r.machine->screen.mode() == 1 && r.app->state.menu_choice == 7 &&
           !r.machine->devices.timer_trap_is_on() && !r.machine->devices.record_file_open();
}

// ---- setup

TEST_F(QuestionnaireTest, IntroductionScreen) {
    auto r = run(to_intro + "dump " + dump_path("setup") + "\n");
    const Screen& s = r->machine->screen;
    ASSERT_EQ(s.mode(), 2);
    EXPECT_EQ(cell_text(s, 2, 29, 23), cp("Q U E S T I O N Á R I O"));
    EXPECT_EQ(cell_text(s, 23, 27, 28), cp("PRIMA UMA TECLA PARA COMEÇAR"));
    // Each line of the introduction is compared over its own length, two rows apart from row 8:
    // the first at row 8, the second at row 10, and so on.
    for (std::size_t i = 0; i < quiz_intro_text.size(); ++i) {
        const std::string_view line = quiz_intro_text[i];
        EXPECT_EQ(cell_text(s, 8 + 2 * static_cast<int>(i), 8, static_cast<int>(line.size())),
                  line);
    }
    // The frames, and stripes only in the margin between them.
    for (const auto& [x, y] : {std::pair{0, 0},
                               {638, 198},
                               {30, 4},
                               {608, 18},
                               {10, 24},
                               {628, 160},
                               {10, 164},
                               {628, 194}})
        EXPECT_EQ(s.pixel(x, y), 1) << x << "," << y;
    // Counts the lit pixels among the eight from x = 1 to 8 in one row of the margin: half of them
    // belong to the stripes. The inside, from x = 11 to 626, must have none, and the loop after
    // this stops at the first one lit.
    int margin_lit = 0;
    for (int x = 1; x < 9; ++x) margin_lit += s.pixel(x, 100);
    EXPECT_EQ(margin_lit, 4);
    for (int x = 11; x < 627; ++x) ASSERT_EQ(s.pixel(x, 30), 0) << x;
    EXPECT_EQ(r->app->quiz.questions_drawn, 0);
}

TEST_F(QuestionnaireTest, OnlyNChoosesCountMode) {
    struct Case {
        const char* key;
        bool timed;
    };
    const Case cases[] = {{"N", false}, {"n", false},    {"S", true},
                          {"s", true},  {"ENTER", true}, {"SPACE", true},
                          {"UP", true}, {"DOWN", true},  {"x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto r = run(to_question + "dump " + dump_path("ask") + "\n" + key(c.key, 0.5));
        const Screen& s = r->machine->screen;
        const QuizState& q = r->app->quiz;
        // The value of the mode not chosen stays 0, so these three checks together show which
        // branch ran and that it set its own starting value, 10 questions or 30 seconds.
        EXPECT_EQ(q.timed, c.timed ? 1 : 0);
        EXPECT_EQ(q.question_count, c.timed ? 0 : 10);
        EXPECT_EQ(q.time_limit, c.timed ? 30 : 0);
        EXPECT_EQ(cell_text(s, 8, 6, 34), cp(c.timed ? "DESEJA TER TEMPO LIMITE (S/N)? Sim"
                                                     : "DESEJA TER TEMPO LIMITE (S/N)? Não"));
        // Both prompts are read over the same 39 cells from column 20. The count prompt fills
        // them; the time prompt has 32 characters from column 24, so the four blanks before it and
        // the three after it show that nothing of the question's prompt remains.
        if (c.timed) {
            EXPECT_EQ(cell_text(s, 13, 6, 21), cp("QUANTO? 30  Segundos "));
            EXPECT_EQ(cell_text(s, 23, 20, 39), cp("    SELECCIONAR TEMPO: ↑ ↓  +  ENTER   "));
        } else {
            EXPECT_EQ(cell_text(s, 13, 6, 29), cp("QUANTAS PERGUNTAS DESEJA? 10 "));
            EXPECT_EQ(cell_text(s, 23, 20, 39), cp("SELECCIONAR Nº PERGUNTAS: ↑ ↓  +  ENTER"));
        }
    }
}

TEST_F(QuestionnaireTest, TimeLimitQuestionScreen) {
    auto r = run(to_question);
    const Screen& s = r->machine->screen;
    EXPECT_EQ(cell_text(s, 8, 6, 32), cp("DESEJA TER TEMPO LIMITE (S/N)? _"));
    EXPECT_EQ(cell_text(s, 23, 20, 39), cp("         PRIMA « S »  OU  « N »        "));
    // The introduction has gone with the work area.
    EXPECT_EQ(cell_text(s, 10, 3, 76), std::string(76, ' '));
    // The cursor keys are still plain keys at this question, which is why UP and DOWN choose time
    // mode here like any other key. They become events at the value's screen.
    EXPECT_FALSE(r->machine->devices.key_trap_is_on(event_up));
}

TEST_F(QuestionnaireTest, SetupValueStopsAtItsBounds) {
    struct Case {
        const char* mode;
        int ups;
        int downs;
        int value;
        const char* line;  // row 13 from column 6
    };
    // The cases cross each bound and come back. With "S", 27 of 30 UPs reach 300 and three change
    // nothing; the 30 DOWNs then need 27 to return to 30. The case 7 up and 1 down goes from 100
    // to 90, where the third digit must be wiped: "90  Segundos" has two blanks.
    const Case cases[] = {
        {"N", 0, 0, 10, "QUANTAS PERGUNTAS DESEJA? 10   "},
        {"N", 3, 1, 12, "QUANTAS PERGUNTAS DESEJA? 12   "},
        {"N", 25, 0, 30, "QUANTAS PERGUNTAS DESEJA? 30   "},
        {"N", 0, 4, 10, "QUANTAS PERGUNTAS DESEJA? 10   "},
        {"S", 0, 0, 30, "QUANTO? 30  Segundos           "},
        {"S", 7, 0, 100, "QUANTO? 100 Segundos           "},
        {"S", 7, 1, 90, "QUANTO? 90  Segundos           "},
        {"S", 30, 0, 300, "QUANTO? 300 Segundos           "},
        {"S", 30, 30, 30, "QUANTO? 30  Segundos           "},
        {"S", 0, 3, 30, "QUANTO? 30  Segundos           "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " up " + std::to_string(c.ups) + " down " +
                     std::to_string(c.downs));
        auto r = run(to_question + key(c.mode, 0.5) + repeat(key("UP", 0.1), c.ups) +
                     repeat(key("DOWN", 0.1), c.downs));
        const QuizState& q = r->app->quiz;
        EXPECT_EQ(q.timed == 1 ? q.time_limit : q.question_count, c.value);
        EXPECT_EQ(q.timed == 1 ? q.question_count : q.time_limit, 0);
        EXPECT_EQ(cell_text(r->machine->screen, 13, 6, 31), c.line);
        EXPECT_TRUE(r->machine->devices.key_trap_is_on(event_up));
        EXPECT_TRUE(r->machine->devices.key_trap_is_on(event_down));
    }
}

// ---- the run

// Plays a run answer by answer: each step is run again from the start with the keys
// chosen so far, so that the answer can be picked from the order on screen.
class Player {
  public:
    // The folder is kept by reference and must outlive the player; in these tests it belongs to
    // the fixture, which does. The script is the player's own copy and grows with every answer.
    Player(const QuizFolder& data, std::string start) : data_(data), script_(std::move(start)) {}

    // Plays the script so far in a new run and leaves the script unchanged, the extra lines
    // included. The method rests on the same script giving the same draws each time, since
    // answer() reads the order from one run and presses the keys in the next.
    std::unique_ptr<HeadlessRun> now(const std::string& extra = "") const {
        return data_.run(script_ + extra);
    }

    // Answers the question on screen, right or wrong, and checks the verdict and counters.
    void answer(bool right) {
        // The references q and s below point into this run, so it has to stay alive to the end of
        // the method. It shows the state before the answer; the runs made later are separate
        // objects and do not change it.
        auto before = now();
        const QuizState& q = before->app->quiz;
        const Screen& s = before->machine->screen;
        // Offset 1 marks the right answer's record, so the slot that holds it is the one to press.
        // Slots count from 1, and 0 left after the loop means none was found; the assertion then
        // leaves this method, though not the test that called it.
        int right_slot = 0;
        for (int slot = 1; slot <= 3; ++slot)
            if (q.answer_offsets[static_cast<std::size_t>(slot)] == 1) right_slot = slot;
        ASSERT_NE(right_slot, 0);
        // Turns the record back into the question's number in the fixture: record 1 gives 4 / 4 =
        // 1, record 5 gives 8 / 4 = 2 and record 317 gives 320 / 4 = 80.
        const int k = (q.question_record + 3) / 4;
        EXPECT_EQ(cell_text(s, 9, 10, 62), record_of("PERGUNTA " + two_digits(k) + "?"));
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(cell_text(s, 10 + 2 * slot, 15, 62),
                      q.answer_texts[static_cast<std::size_t>(slot)]);
        // A new question starts with the pointer at slot 1.
        EXPECT_EQ(q.answer_pointer, 1);
        EXPECT_EQ(cell_text(s, 12, 10, 3), cp("»»»"));
        EXPECT_EQ(cell_text(s, 14, 10, 3) + cell_text(s, 16, 10, 3), std::string(6, ' '));
        // The pointer goes to the right slot unless a wrong answer is wanted. Wrong answers then
        // alternate by the count so far, offset 3 on the first, third and so on and offset 2
        // between them, so a plan with one wrong answer already meets the near twin.
        int slot = right_slot;
        if (!right) {
            // The near twin first, then the plain wrong answer.
            const int wanted = wrongs_ % 2 == 0 ? 3 : 2;
            for (int i = 1; i <= 3; ++i)
                if (q.answer_offsets[static_cast<std::size_t>(i)] == wanted) slot = i;
            if (wanted == 3) ++twins;
            ++wrongs_;
        }
        const int rights = q.right_count;
        const int wrongs = q.wrong_count;
        script_ += moves_to(slot);
        auto moved = now();
        EXPECT_EQ(moved->app->quiz.answer_pointer, slot);
        EXPECT_EQ(cell_text(moved->machine->screen, 10 + 2 * slot, 10, 3), cp("»»»"));

        // The wait of 0.3 s ends inside the pause after the verdict. It must stay shorter than
        // that pause, because the box holding row 19 is cleared when the pause is over and the
        // verdict would be gone.
        script_ += key("ENTER", 0.3);
        auto judged = now();
        const Screen& js = judged->machine->screen;
        const QuizState& jq = judged->app->quiz;
        if (right) {
            EXPECT_EQ(cell_text(js, 19, 10, 8), cp("CERTO ! "));
            right_slots.insert(slot);
        } else {
            // The message has 30 characters and the answer adds 32, so 62 cells are filled and the
            // last two of the 64 must be blank. They prove that the answer stops after its 32
            // characters.
            EXPECT_EQ(cell_text(js, 19, 10, 64),
                      cp("ERRADO, A RESPOSTA CERTA ERA: ") + right_answer(k).substr(0, 32) + "  ");
            wrong_slots.insert(slot);
        }
        EXPECT_EQ(jq.right_count, rights + (right ? 1 : 0));
        EXPECT_EQ(jq.wrong_count, wrongs + (right ? 0 : 1));
        // The width fits a counter of one digit: "CERTAS:" has 7 characters, the number brings its
        // sign place and digit, and a blank follows, 10 in all. A plan reaching ten right or wrong
        // answers would need a wider read here or in the next check.
        EXPECT_EQ(cell_text(js, 5, 10, 10),
                  cp("CERTAS:") + Screen::number_text(jq.right_count) + " ");
        EXPECT_EQ(cell_text(js, 5, 30, 11),
                  cp("ERRADAS:") + Screen::number_text(jq.wrong_count) + " ");
        ++answers;
    }

    // Keys typed in the pause are dropped: the next question still waits at slot 1.
    void next_question() { script_ += key("DOWN", 0.1) + key("x", 0.1) + key("ENTER", 2.0); }

    // Script lines that take the pointer from slot 1 to `slot`, by turns the short way round
    // and the long way (wrapping at the ends).
    std::string moves_to(int slot) {
        // Every second call takes the long way, and a call for slot 1 counts too. Slot 2 is one
        // DOWN or two UPs (1, 3, 2), slot 3 is one UP or two DOWNs, and slot 1 is no key or three
        // DOWNs, a full turn. The keys assume that the pointer starts at slot 1.
        const bool long_way = (moves_++ % 2) == 1;
        switch (slot) {
            case 2:
                return long_way ? repeat(key("UP", 0.1), 2) : key("DOWN", 0.1);
            case 3:
                return long_way ? repeat(key("DOWN", 0.1), 2) : key("UP", 0.1);
            default:
                return long_way ? repeat(key("DOWN", 0.1), 3) : "";
        }
    }

    void add(const std::string& lines) { script_ += lines; }

    // Filled by answer() with the slots where right and wrong answers were met, so a test can ask
    // whether the run covered them all.
    std::set<int> right_slots;
    std::set<int> wrong_slots;
    int answers = 0;
    int twins = 0;

  private:
    const QuizFolder& data_;
    std::string script_;
    int wrongs_ = 0;
    int moves_ = 0;
};

// Checks the results screen as a whole, the headings, figures and cleared rows. The caller passes
// the expected numbers instead of having them worked out here, so a wrong percentage cannot
// confirm itself.
void expect_results(const Screen& s, int total, int right, int wrong, int percentage) {
    EXPECT_EQ(cell_text(s, 6, 32, 17), cp("RESULTADOS FINAIS"));
    // The line under the heading starts at x = 245 and runs 138 pixels to the right, which makes
    // 139 lit pixels up to 383. The dark ones at 244 and 384 fix both its ends.
    for (int x = 245; x <= 383; ++x) ASSERT_EQ(s.pixel(x, 48), 1) << x;
    EXPECT_EQ(s.pixel(244, 48), 0);
    EXPECT_EQ(s.pixel(384, 48), 0);
    // Each label ends in its colon at column 48, the number follows from column 49.
    const auto line = [&s](int row, std::string_view label, int n, std::string_view after) {
        // The text includes the number's sign place and trailing blank, then two blanks more to
        // catch leftovers. The start column comes from the label's length in CP860 bytes: 19
        // characters start at 49 - 19 = 30, and the 22 of the percentage's label at 27.
        std::string text = cp(label) + Screen::number_text(n) + " " + std::string(after) + "  ";
        const int column = 49 - static_cast<int>(cp(label).size());
        EXPECT_EQ(cell_text(s, row, column, static_cast<int>(text.size())), text) << "row " << row;
    };
    line(10, "TOTAL DE PERGUNTAS:", total, "");
    line(12, "Nº DE RESP. CERTAS:", right, "");
    line(14, "Nº DE RESP. ERRADAS:", wrong, "");
    line(16, "PERCENTAGEM DE ACERTO:", percentage, "%");
    EXPECT_EQ(cell_text(s, 23, 18, 41), cp("     PRIMA UMA TECLA PARA VOLTAR AO MENU "));
    // The last question and the counters have gone.
    EXPECT_EQ(cell_text(s, 5, 3, 76), std::string(76, ' '));
    EXPECT_EQ(cell_text(s, 9, 3, 76), std::string(76, ' '));
}

const std::string results_prompt = "PRIMA UMA TECLA PARA VER OS RESULTADOS";
// The 44 cells from column 5 that the time-out writes: 19 blanks, 20 characters of notice and 5
// blanks, up to column 48. They lie over the counters at columns 10 and 30, so a match also shows
// that both counters have gone.
const std::string time_out_notice = std::string(19, ' ') + "* TERMINOU O TEMPO *" + "     ";

TEST_F(QuestionnaireTest, CountModeJudgesExactlyTheChosenNumber) {
    Player p(data, to_run("N"));
    // Seven right and three wrong, which gives 100 * 7 / 10 = 70 per cent. The three wrong ones
    // are in turn the near twin, the plain wrong answer and the twin again.
    const bool plan[] = {true, false, true, true, false, true, true, false, true, true};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("answer " + std::to_string(i + 1));
        {
            auto r = p.now();
            const Screen& s = r->machine->screen;
            EXPECT_EQ(r->app->quiz.question_count, 10 - i);
            EXPECT_EQ(r->app->quiz.questions_drawn, i + 1);
            // No time field in count mode, and no timer.
            EXPECT_EQ(cell_text(s, 5, 50, 29), std::string(29, ' '));
            EXPECT_FALSE(r->machine->devices.timer_trap_is_on());
            EXPECT_EQ(cell_text(s, 23, 20, 39), cp("   SELECCIONAR RESPOSTA: ↑ ↓ + ENTER   "));
        }
        p.answer(plan[i]);
        // After the tenth answer no question follows. The keys of next_question would then be
        // taken by the results prompt and the results screen, and the run would leave them before
        // they are checked.
        if (i < 9) p.next_question();
    }
    // The tenth answer ends the run: the prompt follows the verdict, which stays.
    p.add("wait 1\n");
    {
        auto r = p.now();
        const Screen& s = r->machine->screen;
        const QuizState& q = r->app->quiz;
        EXPECT_EQ(cell_text(s, 23, 21, 38), results_prompt);
        EXPECT_EQ(q.question_count, 0);
        EXPECT_EQ(q.right_count + q.wrong_count, 10);
        EXPECT_EQ(q.questions_drawn, 10);
        EXPECT_NE(cell_text(s, 19, 10, 6), "      ");
        EXPECT_EQ(cell_text(s, 5, 50, 29), std::string(29, ' '));
        // With the events off, a cursor key reaches the results prompt as an ordinary key. The
        // DOWN added next depends on it.
        EXPECT_FALSE(r->machine->devices.key_trap_is_on(event_up));
        EXPECT_FALSE(r->machine->devices.key_trap_is_on(event_down));
    }
    // A cursor key, no longer an event, is the key that shows the results.
    p.add(key("DOWN", 1.0));
    auto r = p.now("dump " + dump_path("results") + "\n");
    ASSERT_EQ(r->machine->screen.mode(), 2);
    expect_results(r->machine->screen, 10, 7, 3, 70);
    EXPECT_EQ(r->app->quiz.percentage, 70);
    // Right answers were met in every slot; a wrong one that differs only in its last byte
    // counted as wrong.
    EXPECT_EQ(p.right_slots, (std::set<int>{1, 2, 3}));
    EXPECT_GE(p.twins, 1);
    EXPECT_EQ(p.answers, 10);
    // Any key, then, goes back to the main menu.
    EXPECT_TRUE(at_main_menu(*p.now(key("a", 0.5))));
}

TEST_F(QuestionnaireTest, TimedRunsEndAtTheTimeOutWithTheirResults) {
    struct Case {
        std::vector<bool> answers;
        int right;
        int wrong;
        int percentage;
    };
    // Two right of three give 200 / 3 = 66, the whole part. The run without any answer has a total
    // of 0, the case where the percentage must be 0 without a division.
    const Case cases[] = {{{true, false, true}, 2, 1, 66}, {{}, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answers.size()) + " answers");
        Player p(data, to_run("S"));
        for (const bool right : c.answers) {
            p.answer(right);
            p.next_question();
        }
        // Longer than the whole limit of 30 seconds, so the time runs out here however little of
        // it the answers and their pauses have used.
        p.add("wait 35\n");
        {
            auto r = p.now();
            const Screen& s = r->machine->screen;
            EXPECT_EQ(cell_text(s, 5, 5, 44), time_out_notice);
            EXPECT_EQ(cell_text(s, 5, 67, 10), cp("TEMPO: 0  "));
            EXPECT_EQ(cell_text(s, 23, 21, 38), results_prompt);
            // The question on screen at the time-out is not counted.
            EXPECT_EQ(cell_text(s, 9, 10, 9), "PERGUNTA ");
            EXPECT_EQ(r->app->quiz.right_count + r->app->quiz.wrong_count,
                      static_cast<int>(c.answers.size()));
            EXPECT_FALSE(r->machine->devices.timer_trap_is_on());
        }
        p.add(key("SPACE", 1.0));
        auto r = p.now();
        expect_results(r->machine->screen, c.right + c.wrong, c.right, c.wrong, c.percentage);
    }
}

struct Tone {
    double start;
    double hz;
    double length;
};

std::vector<Tone> read_tones(const std::string& path) {
    std::vector<Tone> tones;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Tone t{};
        std::string kind;
        // A line whose numbers cannot be read leaves the stream failed, so kind stays empty and
        // the line is dropped like those of another kind. Empty lines and those starting with '#'
        // were passed over before.
        fields >> t.start >> t.hz >> t.length >> kind;
        if (kind == "tone") tones.push_back(t);
    }
    return tones;
}

bool is_warning(const Tone& t) {
    // Pitch alone is not enough: the verdict on a right answer is also played at 1000 Hz, with a
    // length of 2 where the warning has 0.5. The limit on the length keeps that verdict out.
    return t.hz == 1000 && t.length < 0.05;
}
bool is_beep(const Tone& t) {
    // The verdicts and warnings use 1000 and 100 Hz, so among the questionnaire's sounds 800 Hz
    // marks a beep.
    return t.hz == 800;
}

TEST_F(QuestionnaireTest, ThirtySecondsCountDownWithWarningsAndEndAtZero) {
    const double enter = run_enter_time();
    {
        // The limit stands at once with the first question, before the first tick.
        auto r = run(to_question + key("S", 0.5) + key("ENTER", 0.5));
        const Screen& s = r->machine->screen;
        EXPECT_EQ(cell_text(s, 5, 67, 10), cp("TEMPO: 30 "));
        EXPECT_EQ(cell_text(s, 5, 10, 10), cp("CERTAS: 0 "));
        EXPECT_EQ(cell_text(s, 5, 30, 11), cp("ERRADAS: 0 "));
        // The count starts at -1 so that the first tick raises it to 0 and still shows the full
        // limit. A run of 30 seconds therefore has 31 ticks, the last with 30 elapsed and 0 left.
        EXPECT_EQ(r->app->quiz.elapsed_seconds, -1);
        EXPECT_TRUE(r->machine->devices.timer_trap_is_on());
    }
    struct Probe {
        double after_enter;
        const char* field;
    };
    // Tick k (k = 1, 2, ...) comes k seconds after the first question and shows 31 - k.
    const Probe probes[] = {{1.5, "TEMPO: 30 "},
                            {2.5, "TEMPO: 29 "},
                            {11.5, "TEMPO: 20 "},
                            {22.5, "TEMPO: 9  "},
                            {30.5, "TEMPO: 1  "}};
    for (const Probe& probe : probes) {
        std::ostringstream wait;
        wait << "wait " << probe.after_enter << "\n";
        // The Enter is written without the helper's wait, so the probe's time counts from the key
        // itself. The half seconds put each reading between two ticks: at 22.5 the last was tick
        // 22, which shows 31 - 22 = 9.
        auto r = run(to_question + key("S", 0.5) + "key ENTER\n" + wait.str());
        EXPECT_EQ(cell_text(r->machine->screen, 5, 67, 10), probe.field) << probe.after_enter;
    }

    auto r = run(to_run("S") + "wait 35\n", true);
    const Screen& s = r->machine->screen;
    EXPECT_EQ(r->app->quiz.elapsed_seconds, 30);
    EXPECT_EQ(cell_text(s, 5, 5, 44), time_out_notice);
    EXPECT_EQ(cell_text(s, 5, 67, 10), cp("TEMPO: 0  "));
    EXPECT_EQ(cell_text(s, 23, 21, 38), results_prompt);
    r.reset();  // closes the sound log

    const auto tones = read_tones(dump_path("sound.log"));
    std::vector<Tone> warnings;
    std::vector<Tone> beeps;
    for (const Tone& t : tones) {
        if (is_warning(t)) warnings.push_back(t);
        if (is_beep(t)) beeps.push_back(t);
    }
    // Tones at the ticks that show 10, 9, ..., 1 and 0, one second apart.
    ASSERT_EQ(warnings.size(), 11u);
    // The first warning comes when 10 seconds are left, at tick 21, since 31 - 21 = 10. It falls a
    // little more than 21 s after the Enter, because the ticks count from the moment the first
    // question is on screen.
    EXPECT_GT(warnings.front().start - enter, 21.0);
    EXPECT_LT(warnings.front().start - enter, 21.5);
    for (std::size_t i = 1; i < warnings.size(); ++i)
        EXPECT_NEAR(warnings[i].start - warnings[i - 1].start, 1.0, 0.005) << i;
    // Two beeps at the time-out, one more with the results prompt.
    ASSERT_EQ(beeps.size(), 3u);
    // At the last tick the warning is played before the two beeps, and the sounds follow one
    // another without overlapping: each beep starts where the sound before it ends. The third,
    // from the results prompt, may come later but not earlier.
    EXPECT_NEAR(beeps[0].start, warnings.back().start + warnings.back().length, 0.005);
    EXPECT_NEAR(beeps[1].start, beeps[0].start + beeps[0].length, 0.005);
    EXPECT_GE(beeps[2].start, beeps[1].start + beeps[1].length);
}

// Twenty answers in quick succession take 40 s, of which the pauses are about 31 s: a run
// of 30 s is still going, with the time that the pauses left over.
TEST_F(QuestionnaireTest, PausesDoNotCountAgainstTheLimit) {
    auto r = run(to_run("S") + repeat(key("ENTER", 2.0), 20));
    const Screen& s = r->machine->screen;
    const QuizState& q = r->app->quiz;
    EXPECT_EQ(q.right_count + q.wrong_count, 20);
    // Had the pauses counted, the 40 s would have used up the limit and the run would have ended
    // before the twentieth answer. About 9 s lie outside the pauses, so roughly 20 of the 30
    // remain and 10 leaves a margin.
    EXPECT_GT(q.time_limit - q.elapsed_seconds, 10);
    EXPECT_EQ(cell_text(s, 5, 67, 7), cp("TEMPO: "));
    EXPECT_EQ(cell_text(s, 5, 10, 7), cp("CERTAS:"));
    EXPECT_TRUE(r->machine->devices.timer_trap_is_on());
}

// Reads the text that a dump command wrote, one string per screen row, so rows[4] is screen row 5.
// A file that cannot be opened gives no rows, which is why the callers first assert that there are
// 25.
std::vector<std::string> dumped_rows(const std::string& path) {
    std::vector<std::string> rows;
    std::ifstream in(path + ".txt");
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one byte after each find, so overlapping finds count too. A row with more
    // marks in a line than the pointer's three would raise the count.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(QuestionnaireTest, TimeOutWhileThePointerMovesEndsTheRun) {
    // When the last tick comes, from a run without moves.
    double last_tick = 0;
    {
        auto probe = run(to_run("S") + "wait 35\n", true);
        // The log is read only after the run is destroyed, since that is what closes it. The loop
        // then keeps the start of the last warning, the one played when 0 is reached.
        probe.reset();
        for (const Tone& t : read_tones(dump_path("sound.log")))
            if (is_warning(t)) last_tick = t.start;
        ASSERT_GT(last_tick, 30.0);
    }
    // The pointer moves every millisecond from 0.1 s before the last tick to 0.1 s after.
    std::ostringstream script;
    // The script has already used run_enter_time() + 1.0 = 3 s when to_run ends, so this waits for
    // the rest of the time up to 0.1 s before the tick. The 200 presses of 1 ms then spread over
    // 0.2 s around it.
    script << to_run("S") << "wait " << last_tick - 0.1 - (run_enter_time() + 1.0) << "\n";
    // Two UPs and one DOWN in turn take the pointer on by one slot every three presses, so it
    // keeps going round the ring. The tick can then meet a move at different stages, also between
    // erasing the old mark and drawing the new one.
    for (int i = 0; i < 200; ++i) script << key(i % 3 == 2 ? "DOWN" : "UP", 0.001);
    script << "wait 0.6\ndump " << dump_path("timeout") << "\nwait 2\n";
    auto r = run(script.str());
    const auto rows = dumped_rows(dump_path("timeout"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_NE(rows[4].find("* TERMINOU O TEMPO *"), std::string::npos) << rows[4];
    EXPECT_NE(rows[4].find("TEMPO: 0 "), std::string::npos) << rows[4];
    EXPECT_NE(rows[22].find(results_prompt), std::string::npos) << rows[22];
    // The tick may end the run after a move has erased the pointer and before it is drawn again,
    // so no mark at all is as valid as one. Two marks would mean that a move was left half done.
    EXPECT_LE(count_of(rows[11] + rows[13] + rows[15], "»»»"), 1);
    EXPECT_EQ(r->app->quiz.elapsed_seconds, 30);
    EXPECT_EQ(r->app->quiz.right_count + r->app->quiz.wrong_count, 0);
    // The presses that came after the time-out were the keys of the two waits that follow.
    EXPECT_TRUE(at_main_menu(*r));
}

TEST_F(QuestionnaireTest, EveryQuestionOnceThenTheyRunOut) {
    // 27 presses give the highest limit, 300 s. The 80 answers take 80 * 2.2 = 176 s of script
    // even with their pauses, so the questions run out before the time does.
    std::string script = to_run("S", 27);
    for (int i = 1; i <= questions_in_file; ++i)
        script += "dump " + dump_path("q" + std::to_string(i)) + "\n" + key("ENTER", 2.2);
    script += "wait 1\n";
    auto r = run(script);
    const Screen& s = r->machine->screen;
    const QuizState& q = r->app->quiz;
    EXPECT_EQ(q.time_limit, 300);
    std::set<std::string> asked;
    for (int i = 1; i <= questions_in_file; ++i) {
        const auto rows = dumped_rows(dump_path("q" + std::to_string(i)));
        ASSERT_EQ(rows.size(), 25u) << i;
        const auto at = rows[8].find("PERGUNTA ");
        ASSERT_NE(at, std::string::npos) << i << ": " << rows[8];
        asked.insert(rows[8].substr(at, 11));
    }
    std::set<std::string> all;
    for (int k = 1; k <= questions_in_file; ++k) all.insert("PERGUNTA " + two_digits(k));
    // There are 80 dumps and 80 different questions in the file, so equal sets mean that each was
    // asked once: a repeat would leave another one missing.
    EXPECT_EQ(asked, all);
    EXPECT_EQ(q.right_count + q.wrong_count, questions_in_file);
    // One more than the file holds: with all 80 used, the next draw accepts a used question,
    // raises the count to 81 and ends the run before any text is shown. That is why row 9 is blank
    // below.
    EXPECT_EQ(q.questions_drawn, questions_in_file + 1);
    EXPECT_EQ(cell_text(s, 13, 28, 23), "TERMINARAM AS PERGUNTAS");
    EXPECT_EQ(cell_text(s, 23, 21, 38), results_prompt);
    EXPECT_EQ(cell_text(s, 9, 10, 9), std::string(9, ' '));
    EXPECT_FALSE(r->machine->devices.timer_trap_is_on());

    // The results, the menu and a second questionnaire: all 80 questions again, no score.
    auto again = run(script + key("SPACE", 1) + key("SPACE", 1) + key("ENTER", 1));
    const QuizState& fresh = again->app->quiz;
    ASSERT_EQ(again->machine->screen.mode(), 2);
    EXPECT_EQ(cell_text(again->machine->screen, 23, 27, 28), cp("PRIMA UMA TECLA PARA COMEÇAR"));
    EXPECT_EQ(fresh.questions_drawn, 0);
    EXPECT_EQ(fresh.right_count + fresh.wrong_count, 0);
    EXPECT_TRUE(fresh.end_message.empty());
    EXPECT_EQ(std::count(fresh.used_questions.begin(), fresh.used_questions.end(), true), 0);
}

TEST_F(QuestionnaireTest, SecondQuestionnaireStartsFresh) {
    Player p(data, to_run("S", 2));
    p.answer(true);
    p.next_question();
    p.answer(false);
    // answer() ends 0.3 s after its Enter, so the Esc falls in the pause after the verdict and
    // leaves a run with marks on its state. The menu still stands on option 7, and the Enter opens
    // the questionnaire again.
    p.add(key("ESC", 1.0) + key("ENTER", 1.0));
    {
        auto r = p.now();
        const QuizState& q = r->app->quiz;
        EXPECT_EQ(q.timed, 0);
        EXPECT_EQ(q.time_limit, 0);
        EXPECT_EQ(q.right_count + q.wrong_count, 0);
        EXPECT_EQ(q.questions_drawn, 0);
        // This must be back at 0, because draw_question writes the counters and starts the timer
        // at the first question alone. Left at 1, a second run would show neither at its start.
        EXPECT_EQ(q.first_question_done, 0);
        EXPECT_EQ(std::count(q.used_questions.begin(), q.used_questions.end(), true), 0);
    }
    p.add(key("SPACE", 0.5) + key("n", 0.5) + key("ENTER", 1.0));
    auto r = p.now();
    const Screen& s = r->machine->screen;
    EXPECT_EQ(cell_text(s, 5, 10, 10), cp("CERTAS: 0 "));
    EXPECT_EQ(cell_text(s, 5, 30, 11), cp("ERRADAS: 0 "));
    EXPECT_EQ(cell_text(s, 5, 50, 29), std::string(29, ' '));
    EXPECT_EQ(r->app->quiz.question_count, 10);
    EXPECT_EQ(r->app->quiz.answer_pointer, 1);
    EXPECT_FALSE(r->machine->devices.timer_trap_is_on());
}

TEST_F(QuestionnaireTest, EscapeAtEveryWaitGoesBackToTheMenu) {
    struct Case {
        const char* wait;
        std::string script;
        int answers;  // judged before the Esc
        bool run_started;
    };
    const std::string timed = to_run("S");
    // One case for each place that waits for a key. Returning to the menu does not clear the run's
    // state, so the judged answers and the drawn questions can still be read there: the pause has
    // one answer judged, while the waits before the run have drawn nothing.
    const Case cases[] = {
        {"introduction", to_intro, 0, false},
        {"time-limit question", to_question, 0, false},
        {"time value", to_question + key("S", 0.5) + key("UP"), 0, false},
        {"count value", to_question + key("N", 0.5) + key("UP"), 0, false},
        {"answer", timed + key("DOWN"), 0, true},
        {"pause", timed + key("ENTER", 0.5), 1, true},
        {"results prompt", timed + "wait 35\n", 0, true},
        {"results screen", timed + "wait 35\n" + key("SPACE", 1), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        auto r = run(c.script + key("ESC", 1.0));
        EXPECT_TRUE(at_main_menu(*r));
        EXPECT_EQ(r->app->quiz.right_count + r->app->quiz.wrong_count, c.answers);
        EXPECT_EQ(r->app->quiz.questions_drawn > 0, c.run_started);
    }
    // At the results screen any other key goes back too; nowhere else does a plain key.
    EXPECT_TRUE(at_main_menu(*run(timed + "wait 35\n" + key("SPACE", 1) + key("q", 1))));
    EXPECT_EQ(run(timed + key("q", 1))->machine->screen.mode(), 2);
}

TEST_F(QuestionnaireTest, FaultyQuestionFileStopsBeforeTheIntroduction) {
    const std::string sound = fixture_file();
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        const char* message;
    };
    // Besides the missing and the empty file, the sizes just off the right one are tried on both
    // sides: a byte less, and one whole record more, 321 instead of 320. The last shows that a
    // length in whole records is not enough.
    const Case cases[] = {
        {"missing", false, "", "FALTA O FICHEIRO QUESTOES.TXT"},
        {"empty", true, "", "FICHEIRO DANIFICADO: QUESTOES.TXT"},
        {"one byte short", true, sound.substr(0, sound.size() - 1),
         "FICHEIRO DANIFICADO: QUESTOES.TXT"},
        {"one record more", true, sound + record_of("PERGUNTA 81?"),
         "FICHEIRO DANIFICADO: QUESTOES.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present)
            data.write_question_file(c.bytes);
        else
            data.remove_question_file();
        auto r = run(to_intro);
        const Screen& s = r->machine->screen;
        const std::string message = c.message;
        // Centres the message on column 41: 29 characters start at 41 - 14 = 27 and 33 start at 41
        // - 16 = 25. The read takes one cell more on either side, which must be blank.
        const int column = 41 - static_cast<int>(message.size()) / 2;
        EXPECT_EQ(cell_text(s, 13, column - 1, static_cast<int>(message.size()) + 2),
                  " " + message + " ");
        EXPECT_EQ(cell_text(s, 23, 23, 35), "PRIMA UMA TECLA PARA VOLTAR AO MENU");
        EXPECT_EQ(cell_text(s, 2, 29, 23), cp("Q U E S T I O N Á R I O"));
        EXPECT_FALSE(r->machine->devices.record_file_open());
        // Any key, Esc or not, goes back to the menu; no run has started.
        for (const char* k : {"SPACE", "ESC", "N"}) {
            // The key needs a run of its own, since the checks above looked at the screen while it
            // was still waiting. The file stays faulty for all three keys.
            auto back = run(to_intro + key(k, 1.0));
            EXPECT_TRUE(at_main_menu(*back)) << k;
            EXPECT_EQ(back->app->quiz.timed, 0);
            EXPECT_EQ(back->app->quiz.questions_drawn, 0);
        }
    }
}

}  // namespace
}  // namespace ondefica
