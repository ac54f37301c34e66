#pragma once

namespace vx {

// Our own application id: desktop entry, AppStream id, log subsystem, suite names, local socket.
inline constexpr const char* kAppId = "app.velantrix.Velantrix";
// The standard suite of user defaults.
inline constexpr const char* kStandardSuite = "app.velantrix.Velantrix";
// The scratch suite of the render modes.
inline constexpr const char* kRenderSuite = "app.velantrix.Velantrix.render";

} // namespace vx
