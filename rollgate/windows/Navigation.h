#pragma once

namespace rollgate {
struct RollgateState;

// rollgate's windows replace each other: each of these makes its window, shows it and returns it;
// the caller then closes its own window (made when shown, deleted when closed).
class IntakeWindow;
class AuthenticationWindow;
class ChosenFileImportWindow;

IntakeWindow* showIntakeScreen(RollgateState& state);
AuthenticationWindow* showAuthenticationScreen(RollgateState& state);
ChosenFileImportWindow* showChosenFileImport(RollgateState& state);

// The program's start: the start-up frame, then the intake screen. Nothing comes back when the start
// failed (the user has been told why).
IntakeWindow* startRollgate(RollgateState& state);

} // namespace rollgate
