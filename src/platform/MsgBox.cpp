#include "platform/MsgBox.h"

#include <utility>

namespace MsgBox {

namespace {
Handler& handler()
{
    static Handler h;
    return h;
}
}

Result show(const Request& request)
{
    if (handler())
        return handler()(request);
    return request.buttons == Buttons::YesNo ? Yes : Ok;
}

Handler setHandler(Handler h)
{
    return std::exchange(handler(), std::move(h));
}

}
