// The sound log: every note, rest and tone the speaker is given, with its start in emulated
// seconds, one a line.
#pragma once

#include <cstdio>
#include <string>

#include "machine/sound.h"

namespace ondefica {

class SoundLog final : public SoundSink {
  public:
    explicit SoundLog(const std::string& path);
    ~SoundLog() override;
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;
    void sound(const Sound& s) override;
    bool ok() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
    bool write_failed_ = false;
};

}  // namespace ondefica
