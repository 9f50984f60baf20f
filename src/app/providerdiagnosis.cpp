// The provider's diagnosis as the window shows it; the probe and the texts are the count's.
#include "app/providerdiagnosis.h"

#include "platform/desktop.h"
#include "platform/dialogs.h"

namespace tv {

bool diagnoseDatabaseProvider(bool silent, Dialogs& dialogs, Desktop& desktop,
                              const std::function<ProviderProbe()>& probe)
{
    // The diagnosis answers and never reports: whatever fails in here means the method cannot
    // be offered, which is the answer false.
    try {
        const ProviderProbe found = probe();
        if (found.available)
            return true;
        if (!providerMissing(found) || silent)
            return false;
        if (dialogs.question(providerMissingMessage(), false)) {
            desktop.openUrl(downloadPageUrl(0));
            desktop.openUrl(downloadPageUrl(1));
        }
    } catch (...) {
    }
    return false;
}

} // namespace tv
