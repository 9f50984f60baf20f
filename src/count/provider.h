#pragma once
// Whether the database counting method can run here (the SQLite driver of Qt SQL), and the
// explanation the window gives when it cannot.
#include <QString>
#include <functional>

namespace tv {

struct ProviderProbe {
    bool available = false;
    int number = 0;      // failure number; 3706 means the provider is missing
    QString description; // failure description
};

// Tries to create the SQLite driver; never throws.
ProviderProbe probeSqliteProvider();

QString providerMissingMessage();
QString downloadPageUrl(int index); // 0 or 1

// Whether a failed probe means the provider is missing (failure 3706, or a description that
// says so), rather than failing some other way.
bool providerMissing(const ProviderProbe& found);

} // namespace tv
