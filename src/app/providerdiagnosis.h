#pragma once
// The window's diagnosis of the database method's provider: at start-up silently, and when the
// user picks the method, with an explanation and an offer to open the download pages.
#include "count/provider.h"

#include <functional>

namespace tv {

class Desktop;
class Dialogs;

// True when the database method can run. Silent: never shows anything. Otherwise, when the
// provider is missing, explains and offers to open the two download pages. Never throws.
bool diagnoseDatabaseProvider(bool silent, Dialogs& dialogs, Desktop& desktop,
                              const std::function<ProviderProbe()>& probe = probeSqliteProvider);

} // namespace tv
