// The program's entry in the browser page: the web host, the data files inside the page,
// the page's printer, through the one wiring of a run.
#include <memory>
#include <string>
#include <utility>

#include "hosts/web/web_host.h"
#include "launch/language.h"
#include "launch/options.h"
#include "launch/run.h"

int main() {
    using namespace ondefica;
    set_translator(say);
    auto host = std::make_unique<WebHost>();
    RunParts parts;
    parts.data_folder = "/data";
    parts.clock = page_local_time();
    const std::string clock = page_clock_text();
    if (!clock.empty()) {
        if (const auto given = parse_clock(clock))
            parts.clock = *given;
        else
            page_clock_refused(clock);  // the computer's clock, and the page says so
    }
    parts.printer = std::make_unique<PagePrinter>();
    page_program_started();
    const auto run = run_in_host(std::move(host), std::move(parts));
    page_program_ended(run->exit_status);
    return run->exit_status;
}
