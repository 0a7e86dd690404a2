#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Decisions about the hosted pages that need no browser to compute.
namespace BrowserRules {

// A new window asked for by the main browser's page goes to a pop-up window
// when that page has more than 5 elements and is not the configured address
// (exact text comparison); otherwise the stand-by browser takes it over.
bool newWindowGoesToPopup(int elementCount, const QString& configuredUrl, const QString& locationUrl);

// How a top-level load ended, as the engine reports it.
struct LoadOutcome {
    bool failed = false;     // the load did not succeed (not merely stopped)
    bool httpStatus = false; // `code` is an HTTP status
    int code = 0;            // HTTP status, or the engine's (negative) network error
};

// Whether a load counts as a failed navigation: an HTTP status of 400 or more, or
// a network failure. A load aborted on purpose (engine error -3: a download took
// it over, or a newer navigation replaced it) is no failure.
bool isNavigationError(const LoadOutcome& outcome);

// Whether a title is only the engine's stand-in for a page without one (its
// address, shortened the way the engine shows it), not a title of the page.
bool isPlaceholderTitle(const QString& title, const QUrl& url);

// The window features of window.open that the engine does not pass on.
struct WindowFeatures {
    std::optional<bool> resizable; // unset: not mentioned
    bool leftGiven = false;        // "left" or "screenX"
    bool topGiven = false;         // "top" or "screenY"
};

WindowFeatures parseWindowFeatures(const QString& features);

}
