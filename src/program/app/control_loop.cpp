#include <stdexcept>

#include "program/app/program_state.h"

namespace ondefica {

int run_program(App& app, Entry first, const EntryWatch& entering) {
    Entry next = first;
    for (;;) {
        try {
            app.pointer_offer = nullptr;  // a screen offers its choices once it waits
            if (entering) entering(next);
            next(app);
            throw std::logic_error("a screen returned instead of going to another");
        } catch (const GoTo& go) {
            next = go.entry;
        } catch (const ProgramExit& exit) {
            return exit.status;
        }
    }
}

}  // namespace ondefica
