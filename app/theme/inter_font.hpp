#pragma once

namespace tovra::app {

// Makes the "Inter" family known to Qt: when the font database does not list it already, the
// faces the app uses are loaded from the fonts-inter package's folder. Returns whether the family
// is known afterwards; when it is not, Qt falls back to the system's sans-serif face. Needs a
// QGuiApplication; does the work once per process.
bool ensureInterFont();

}  // namespace tovra::app
