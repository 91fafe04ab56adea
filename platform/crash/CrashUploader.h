#pragma once
// Sends crash reports to the developer's collector: each report not yet sent is posted whole
// (its JSON text, Content-Type application/json) to one http or https address, and marked
// "uploaded" once the collector answers 2xx. Nothing is sent without an address.
#include <atomic>
#include <string>
#include <string_view>

namespace heist::crash {

/// True for an address reports may be posted to: http:// or https:// with a host.
bool isUploadAddress(std::string_view url);

struct UploadResult {
    int sent = 0;
    int failed = 0;
    std::string lastError;  ///< of the last failure
};

/// Posts the reports of `crashDir` not yet uploaded, oldest first. Blocks (run it off the
/// main thread); returns early, between or during transfers, once `cancel` is true.
UploadResult uploadReports(const std::string& crashDir, const std::string& url,
                           const std::atomic<bool>& cancel);

}  // namespace heist::crash
