/*
 * Turns ad events into fixed names with static lifetime; a value outside the enum, such as one
 * cast from an integer, gives "?".
 */
#include "platform/services/AdTypes.h"

const char* AdEventName(AdEvent e) {
    switch (e) {
    case AdEvent::Loaded:
        return "Loaded";
    case AdEvent::FailedToLoad:
        return "FailedToLoad";
    case AdEvent::Opening:
        return "Opening";
    case AdEvent::Started:
        return "Started";
    case AdEvent::Closed:
        return "Closed";
    case AdEvent::Rewarded:
        return "Rewarded";
    case AdEvent::LeavingApplication:
        return "LeavingApplication";
    }
    return "?";
}
