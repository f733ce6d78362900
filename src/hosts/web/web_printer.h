// The web host's printer: always on line, it lays the bytes out on the dot-matrix paper and
// hands each finished print (two seconds of emulated time without a byte) to the page.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/devices.h"
#include "platform/dot_matrix.h"
#include "platform/emulated_time.h"

namespace ondefica {

class WebPrinter final : public PrinterPort {
  public:
    static constexpr Micros print_end_silence = 2'000'000;
    using Deliver = void (*)(const DotMatrixPrinter& paper);

    explicit WebPrinter(Deliver deliver) : deliver_(deliver) {}
    bool ready() override { return true; }
    bool send(std::uint8_t byte) override;
    // Emulated time has reached `now`.
    void tick(Micros now);
    // The print under way (if any) ends now.
    void end_print();

  private:
    Deliver deliver_;
    std::unique_ptr<DotMatrixPrinter> paper_;
    Micros now_ = 0;
    Micros last_byte_ = 0;
};

}  // namespace ondefica
