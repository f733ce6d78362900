#include "hosts/web/web_printer.h"

namespace ondefica {

bool WebPrinter::send(std::uint8_t byte) {
    if (!paper_) paper_ = std::make_unique<DotMatrixPrinter>();
    paper_->feed(byte);
    last_byte_ = now_;
    return true;
}

void WebPrinter::tick(Micros now) {
    now_ = now;
    if (paper_ && now_ - last_byte_ >= print_end_silence) end_print();
}

void WebPrinter::end_print() {
    if (!paper_) return;
    const std::unique_ptr<DotMatrixPrinter> paper = std::move(paper_);
    if (!paper->blank()) deliver_(*paper);
}

}  // namespace ondefica
