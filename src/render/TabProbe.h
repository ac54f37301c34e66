#pragma once
#include "platform/ShareableContent.h"
#include "platform/WindowList.h"
#include "privacy/PrivacyList.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <vector>

namespace vx {

class Defaults;

// Every preset site of `groups` that has a name and a valid pattern, the first of names that
// differ only in case, sorted as the privacy list sorts. Built in `suite`, which is emptied before
// and after.
QList<GuardedSite> probeSites(const std::shared_ptr<Defaults>& suite,
                              const QList<PresetGroup>& groups = PrivacyList::presetGroups());

// One line per browser window of layer 0 among `windows` (front to back): the browser's
// application id, the window's title and the name of the first of `sites` that its cleaned title
// shows, or "-", separated by tabs. Every line ends in a line feed; no window gives one line feed.
QByteArray probeReport(const std::vector<WindowInfo>& windows, const std::vector<RunningApplication>& apps,
                       const QList<GuardedSite>& sites);

// A title fit for one column of a tab-separated line: backslash, tab, carriage return, line feed
// and other control characters as escapes ("\\", "\t", "\r", "\n", "\xNN").
QString escapedTitle(const QString& title);

// "--probe-tabs": the report for the windows of the X display, on standard output. Without an X
// display it says so on standard error. Returns the process's exit status.
int probeTabs();

} // namespace vx
