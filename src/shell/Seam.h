#pragma once

#include <functional>
#include <utility>

// A modal interaction (a question, a file choice, a dialog shown modally)
// that tests can answer instead of the user. `Service` derives from
// Seam<Service, Request, Answer>; its own functions build the request and
// call ask() with the real interaction. While a handler is installed (the
// test doubles of tests/support do it), the handler answers instead.
template <typename Service, typename Request, typename Answer>
class Seam {
public:
    using Handler = std::function<Answer(const Request &)>;

    // An empty handler restores the real interaction.
    static void setHandler(Handler handler) { slot() = std::move(handler); }
    static bool isScripted() { return bool(slot()); }

protected:
    static Answer ask(const Request &request, Answer (*real)(const Request &))
    {
        if (slot())
            return slot()(request);
        return real(request);
    }

private:
    static Handler &slot()
    {
        static Handler handler;
        return handler;
    }
};
