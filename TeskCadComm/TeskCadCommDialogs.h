// Message boxes, dialogs and text translation provided by the catalog
// engine: the comm service ("iface.commservice") shows message boxes, the
// about box, help, a file dialog and a working dialog; the CAD assistant
// dialog manager ("iface.cadassistdlgmgr") shows the modal message box of
// showTVNMessageBox; the menu service translates texts. The add-in shows no
// window of its own for these.
#pragma once

#include "TeskCadComm.h"

namespace TeskCadComm {

// Dialog types and icon types the callers of showTVNMessageBox pass.
namespace messageBoxType {
inline constexpr const char* ok = "ok";
inline constexpr const char* cancel = "cancel";
inline constexpr const char* open = "open";
inline constexpr const char* save = "save";
inline constexpr const char* close = "close";
inline constexpr const char* discard = "discard";
inline constexpr const char* apply = "apply";
inline constexpr const char* reset = "reset";
inline constexpr const char* help = "help";
inline constexpr const char* yes = "yes";
inline constexpr const char* no = "no";
inline constexpr const char* abort = "abort";
inline constexpr const char* retry = "retry";
inline constexpr const char* ignore = "ignore";
inline constexpr const char* okcancel = "okcancel";
inline constexpr const char* retrycancel = "retrycancel";
inline constexpr const char* yesno = "yesno";
inline constexpr const char* yesnocancel = "yesnocancel";
inline constexpr const char* warning = "warning";
inline constexpr const char* question = "question";
inline constexpr const char* information = "information";
inline constexpr const char* critical = "critical";
}  // namespace messageBoxType

// The dialog manager's modal "ConfirmUI" dialog with the six texts; its
// answer, or "" when anything fails (logged at 40000, never shown).
mzComStringC showTVNMessageBox(const mzComStringC& title, const mzComStringC& text, const mzComStringC& dialogType,
                               const mzComStringC& iconType, const mzComStringC& informativeText,
                               const mzComStringC& detailedText);

// "ShowMessageBox" with the four texts in order; the outcome is ignored.
void showMessageBox(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third,
                    const mzComStringC& fourth);
// "ShowAbout", "ShowHelp"(topic): false when the service is missing or the
// call fails (shown).
bool showAbout();
bool showHelp(const mzComStringC& topic);
// "openFileDialog" with the three texts; its text, "" on failure.
mzComStringC openFileDialog(const mzComStringC& first, const mzComStringC& second, const mzComStringC& third);

// The engine's working dialog ("GetWorkingDialog"), hidden and released
// when the object goes.
class workingDialogC : public mzComApiPtrT<mzIDispatchC> {
public:
    workingDialogC();
    ~workingDialogC() override;
    workingDialogC(const workingDialogC&) = delete;
    workingDialogC& operator=(const workingDialogC&) = delete;

    void show(const mzComStringC& text) const;
    void hide() const;
};

// Hands the window to the engine's service framework as the parent of its
// user interface; false when the engine or its framework cannot be reached.
bool setUIParentWindow(int64_t window);

// The engine's translation of a message key or source text for the
// application; "" (the failure shown) when the call fails.
mzComStringC translateResourceText(const mzComStringC& text, const mzComStringC& applicationName);

}  // namespace TeskCadComm
