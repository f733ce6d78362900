#include "launch/run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/temp_folder.h"

namespace ondefica {
namespace {

// A host of its own kind (neither the window nor the headless one): it keeps the sounds its
// speaker is given, presses a key once the title is up and stops the run after a while.
class RecordingHost final : public Host, public SoundSink {
  public:
    void advance(Micros now, bool, const Screen&, Devices& devices) override {
        if (now >= 12'000'000 && !pressed_) {
            pressed_ = true;
            devices.key_arrived(key_space);
        }
        if (now >= 15'000'000) throw HostStopped{};
    }
    SoundSink* speaker() override { return this; }
    void sound(const Sound& s) override { sounds.push_back(s); }
    std::vector<Sound> sounds;

  private:
    bool pressed_ = false;
};

std::vector<std::string> log_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

TEST(OneWiring, AnyHostGetsTheSoundLogBesideItsOwnSpeaker) {
    TempFolder folder("run");
    RunParts parts;
    parts.data_folder = ONDEFICA_BUILD_DATA_DIR;
    parts.clock = 0;
    parts.sound_log = std::make_unique<SoundLog>(folder.file("sounds.log"));
    auto host = std::make_unique<RecordingHost>();
    RecordingHost& recording = *host;
    const auto run = run_in_host(std::move(host), std::move(parts));
    EXPECT_FALSE(run->exited);  // the host stopped it
    ASSERT_FALSE(recording.sounds.empty()) << "the title's music reached no speaker";
    const auto lines = log_lines(folder.file("sounds.log"));
    ASSERT_EQ(lines.size(), recording.sounds.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        double start_s = 0, frequency_hz = 0;
        fields >> start_s >> frequency_hz;
        EXPECT_NEAR(start_s, static_cast<double>(recording.sounds[i].start) / 1e6, 1e-5) << i;
        EXPECT_NEAR(frequency_hz, recording.sounds[i].frequency_hz, 0.01) << i;
    }
}

TEST(OneWiring, ABadPartIsNamedBeforeAnythingRuns) {
    TempFolder folder("run");
    struct Case {
        std::string data, printer, sound_log, says;
    };
    const Case cases[] = {
        {folder.file("nowhere"), "", "", "the data folder"},
        {ONDEFICA_BUILD_DATA_DIR, "pdf:", "", "bad value for --printer: pdf: (no file named"},
        {ONDEFICA_BUILD_DATA_DIR, "lp", "",
         "bad value for --printer: lp (the headless"},  // headless: no system printer
        {ONDEFICA_BUILD_DATA_DIR, "", folder.file("no/such/sounds.log"), "sound log"},
    };
    for (const Case& c : cases) {
        HostOptions o;
        o.data = c.data;
        o.printer = c.printer;
        o.sound_log = c.sound_log;
        std::string error;
        EXPECT_FALSE(prepare_run(o, PrinterHost::headless, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ondefica
