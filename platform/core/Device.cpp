/*
 * Checks web addresses by their text alone; the headless device records and logs valid ones and
 * refuses the rest.
 */
#include "platform/core/Device.h"

#include "platform/core/Log.h"

namespace heist {

bool isWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    // The unsigned type keeps bytes from 0x80 up out of the first test. A space is 0x20, so it is
    // refused too.
    for (unsigned char ch : url)
        if (ch < 0x21 || ch == 0x7f) return false;
    return true;
}

void HeadlessDevice::openUrl(std::string_view url) {
    if (!isWebAddress(url)) {
        Log::error("Device: refused to open '" + std::string(url) +
                   "': not an http or https address");
        return;
    }
    lastOpened_ = std::string(url);
    Log::trace("opens web page " + std::string(url));
}

}  // namespace heist
