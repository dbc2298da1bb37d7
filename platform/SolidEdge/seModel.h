// The stand-in's object model: the Application with its documents, windows,
// environments and add-ins.
//
// All objects live on the thread that created the Application (the host's
// user-interface thread). A child keeps a plain pointer to its Application;
// shutdown() detaches every child, after which their members answer
// E_UNEXPECTED.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "seCollection.h"
#include "seDocumentState.h"
#include "seObject.h"
#include "seServices.h"
#include "solidedge/seIds.h"
#include "solidedge/seInterfaces.h"

namespace sestandin {

class seApplicationC;
class seDocumentC;
class seDocumentsC;
class seAddInsC;
class seAddInC;
class seEnvironmentC;
class seWindowC;
class sePropertySetC;
class sePropertyC;
class seUnitC;

// --- Documents -------------------------------------------------------------------

class seDocumentsC final : public seCollectionT<seDocumentsC, seDocumentC> {
public:
    explicit seDocumentsC(seApplicationC* app);
    static const seClassS& classInfoOf();

    // Documents.Add: a new document of a program id, from a template file when
    // one is given.
    HRESULT add(const std::wstring& progId, const std::wstring& templateFile, seComPtrT<seDocumentC>& out);
    // Documents.Open: the open document of that file, or the document read
    // from it.
    HRESULT open(const std::wstring& fileName, seComPtrT<seDocumentC>& out);

    size_t count() const { return docs_.size(); }
    seDocumentC* at(size_t index) const { return docs_[index].get(); }  // 0-based
    seDocumentC* findByFullName(const std::wstring& fullName) const;
    void remove(seDocumentC* doc);
    void detach();
    IDispatch* applicationObject() const;
    // Item takes a document's name or full name.
    static bool hasKey(const seDocumentC& doc, const std::wstring& key);

private:
    HRESULT addMember(seCallC& c);
    HRESULT openMember(seCallC& c);
    HRESULT adopt(seDocumentStateS state, const std::wstring& fullName, bool opened, seComPtrT<seDocumentC>& out);

    seApplicationC* app_;
    std::vector<seComPtrT<seDocumentC>> docs_;
    std::map<long, int> counters_;  // per document type, for "Part1", "Part2", ...
};

class seDocumentC final : public seObjectC {
public:
    seDocumentC(seApplicationC* app, seDocumentStateS state, const std::wstring& name, const std::wstring& fullName);
    ~seDocumentC() override;
    static const seClassS& classOfType(long type);

    std::wstring label() const override;
    long type() const { return state_.type; }
    const std::wstring& name() const { return name_; }
    const std::wstring& fullName() const { return fullName_; }
    seDocumentStateS& state() { return state_; }
    const seDocumentStateS& state() const { return state_; }
    seWindowC* window() const { return window_.get(); }
    seApplicationC* application() const { return app_; }

    // The objects of the model (sePart.cpp): one per element, held by the
    // document; made by make when missing.
    IDispatch* cached(const std::wstring& key, const std::function<seComPtrT<seObjectC>()>& make);
    // The body of the features, rebuilt when they changed; rebuilding drops
    // the cached body objects.
    const seBodyS& body();
    void modelChanged();
    // Moves a cached object to another key (occurrences renumbered after a
    // removal); takeCached gives null for a missing key.
    seComPtrT<seObjectC> takeCached(const std::wstring& key);
    void putCached(const std::wstring& key, seComPtrT<seObjectC> object);
    bool& readOnlyFlag() { return readOnly_; }

    // One placed occurrence of an assembly: where it stands and its flags
    // (what the file keeps), its file and its document.
    struct occurrenceS : seOccurrencePlacementS {
        std::wstring fileName;
        seComPtrT<seDocumentC> document;  // read once per assembly, not in Documents
        bool includeInBom = true;    // 29
        bool displayed = true;       // 54
    };
    // The occurrences, following state().occurrences (files dropped in
    // are added with the identity matrix); a file that cannot be read has no
    // document.
    std::vector<occurrenceS>& occurrenceRecords();
    // Reads a file for an occurrence of this assembly (shared per file).
    HRESULT occurrenceDocument(const std::wstring& fileName, seComPtrT<seDocumentC>& out, std::wstring& error);

    // A save that fails because the document's file could not be read again
    // (saveDocumentFile) gives the reason in why when it is given.
    HRESULT saveAs(const std::wstring& fileName, bool keepName, std::wstring* why = nullptr);
    HRESULT save(std::wstring* why = nullptr);
    // Close: saves first when asked; removes the document from Documents.
    HRESULT close(bool saveChanges, const std::wstring& fileName, std::wstring* why = nullptr);
    void createWindow();
    void detach();

    // What the document services keep (seServices.h).
    seDocumentServicesS services;

private:
    static std::vector<seMemberS> documentMembers();
    HRESULT getType(seCallC& c);
    HRESULT getName(seCallC& c);
    HRESULT getFullName(seCallC& c);
    HRESULT getApplication(seCallC& c);
    HRESULT closeMember(seCallC& c);
    HRESULT saveMember(seCallC& c);
    HRESULT saveAsMember(seCallC& c);
    HRESULT saveCopyAsMember(seCallC& c);
    HRESULT getPropertySets(seCallC& c);
    HRESULT getUnits(seCallC& c);
    HRESULT getGeometricVersion(seCallC& c);
    HRESULT activateMember(seCallC& c);
    HRESULT readOnlyMember(seCallC& c);
    HRESULT statusMember(seCallC& c);

    seApplicationC* app_;
    seDocumentStateS state_;
    std::wstring name_;
    std::wstring fullName_;
    bool readOnly_ = false;
    seComPtrT<seWindowC> window_;
    std::map<std::wstring, seComPtrT<seObjectC>> cache_;
    seBodyS body_;
    bool bodyValid_ = false;
    std::vector<occurrenceS> occurrenceRecords_;
    std::map<std::wstring, seComPtrT<seDocumentC>> placedDocuments_;
};

// The object as the class its member table belongs to.
template <class T>
T& as(seObjectC& o) {
    return static_cast<T&>(o);
}
inline seDocumentC& docOf(seObjectC& o) { return static_cast<seDocumentC&>(o); }
// A part or an assembly document, synchronous or ordered.
inline bool isPart(const seDocumentC& d) {
    return d.type() == solidedge::documentTypePart || d.type() == solidedge::documentTypeSyncPart;
}
inline bool isAssembly(const seDocumentC& d) {
    return d.type() == solidedge::documentTypeAssembly || d.type() == solidedge::documentTypeSyncAssembly;
}

// PropertySets of a document, its property sets and their properties: views
// over the document's state that keep the document alive.
class sePropertySetsC final : public seCollectionT<sePropertySetsC, sePropertySetC> {
public:
    explicit sePropertySetsC(seDocumentC* doc);
    static const seClassS& classInfoOf();
    std::wstring label() const override;
    size_t count() const;
    seComPtrT<sePropertySetC> at(size_t index) const;
    static bool hasKey(const sePropertySetC& set, const std::wstring& key);

private:
    HRESULT saveMember(seCallC& c);
    seComPtrT<seDocumentC> doc_;
};

class sePropertySetC final : public seCollectionT<sePropertySetC, sePropertyC> {
public:
    sePropertySetC(seDocumentC* doc, size_t set);
    static const seClassS& classInfoOf();
    std::wstring label() const override;
    const std::wstring& name() const { return set().name; }
    size_t count() const { return set().properties.size(); }
    seComPtrT<sePropertyC> at(size_t index) const;
    static bool hasKey(const sePropertyC& property, const std::wstring& key);

private:
    sePropertySetS& set() const { return doc_->state().propertySets[set_]; }
    HRESULT getName(seCallC& c);
    HRESULT addMember(seCallC& c);
    seComPtrT<seDocumentC> doc_;
    size_t set_;
};

class sePropertyC final : public seObjectC {
public:
    sePropertyC(seDocumentC* doc, size_t set, size_t property);
    static const seClassS& classInfoOf();
    std::wstring label() const override;
    const std::wstring& name() const { return property().name; }

private:
    sePropertyS& property() const { return doc_->state().propertySets[set_].properties[property_]; }
    HRESULT getName(seCallC& c);
    HRESULT valueMember(seCallC& c);
    seComPtrT<seDocumentC> doc_;
    size_t set_;
    size_t property_;
};

// Item takes the unit type (1-based) only.
class seUnitsC final : public seCollectionT<seUnitsC, seUnitC> {
public:
    explicit seUnitsC(seDocumentC* doc);
    static const seClassS& classInfoOf();
    std::wstring label() const override;
    size_t count() const;
    seComPtrT<seUnitC> at(size_t index) const;

private:
    seComPtrT<seDocumentC> doc_;
};

class seUnitC final : public seObjectC {
public:
    seUnitC(seDocumentC* doc, size_t index);
    static const seClassS& classInfoOf();
    std::wstring label() const override;

private:
    HRESULT getType(seCallC& c);
    HRESULT valueMember(seCallC& c);
    seComPtrT<seDocumentC> doc_;
    size_t index_;
};

// --- Windows ----------------------------------------------------------------------

class seViewC final : public seObjectC {
public:
    seViewC(seWindowC* window, HWND hwnd);
    static const seClassS& classInfoOf();
    HWND hwnd() const { return hwnd_; }
    void detach() { window_ = nullptr; }
    bool attached() const { return window_ != nullptr; }

    // The camera, the fits and the named view (seServices.h).
    seViewStateS state;

private:
    HRESULT getHwnd(seCallC& c);
    seWindowC* window_;
    HWND hwnd_;
};

// The window of one document: a frame window inside the main window with
// one child, the view. The host's drop target is registered on the view.
class seWindowC final : public seObjectC {
public:
    seWindowC(seDocumentC* doc, HWND frame, HWND view);
    ~seWindowC() override;
    static const seClassS& classInfoOf();
    std::wstring label() const override;

    HWND frame() const { return frame_; }
    HWND viewWindow() const { return view_ ? view_->hwnd() : nullptr; }
    seDocumentC* document() const { return doc_; }
    void show(bool shown);
    // Destroys the windows and revokes the drop target.
    void detach();

private:
    HRESULT getView(seCallC& c);
    HRESULT getHwnd(seCallC& c);
    HRESULT visibleMember(seCallC& c);
    HRESULT stateMember(seCallC& c);
    HRESULT getDocument(seCallC& c);
    HRESULT getCaption(seCallC& c);
    HRESULT activateMember(seCallC& c);

    seDocumentC* doc_;
    HWND frame_;
    seComPtrT<seViewC> view_;
    seComPtrT<IDropTarget> dropTarget_;
    bool visible_ = false;
    long windowState_ = 0;
};

// The windows of the open documents, in the order of the documents; Item
// takes an index only.
class seWindowsC final : public seCollectionT<seWindowsC, seWindowC> {
public:
    explicit seWindowsC(seApplicationC* app);
    static const seClassS& classInfoOf();
    size_t count() const;
    seWindowC* at(size_t index) const;

private:
    seComPtrT<seApplicationC> app_;
};

// --- Application ---------------------------------------------------------------------

// What a drop onto a document's view did.
struct seDropS {
    std::wstring target;               // label of the document
    std::vector<std::wstring> files;   // the dropped file names
    std::wstring action;               // "opened", "placed", "failed ..."
};

class seApplicationC final : public seObjectC {
public:
    seApplicationC();
    ~seApplicationC() override;
    static const seClassS& classInfoOf();

    seDocumentsC* documents() const { return documents_.get(); }
    seAddInsC* addIns() const { return addIns_.get(); }
    seDocumentC* activeDocument() const { return active_.get(); }
    HWND mainWindow() const { return main_; }
    seEnvironmentC* environment(const std::wstring& categoryId) const;
    const std::wstring& statusText() const { return statusBar_; }
    bool quitRequested() const { return quit_; }

    // Makes a document the active one, with its window; fires the window and
    // document change events.
    void activate(seDocumentC* doc);
    // A document is closing (fires the close event) and has been removed.
    void beforeClose(seDocumentC* doc);
    void closed(seDocumentC* doc);

    // Runs a command id: an add-in's command goes to the add-in's OnCommand,
    // the application's own commands (save, place part) run here; both are
    // framed by the command-run events. Returns a text for the report.
    std::wstring runCommand(long commandId);
    // Fires an application event by its method name (the names of
    // ISEApplicationEvents and ISEFileUIEvents, and those of
    // ISEModelRecomputeEvents for the active part's model with a flag as
    // the argument); false for an unknown name. The out arguments of a file
    // event start as marks of the stand-in's own, so the outcome shows each
    // as the sink wrote it ("null", 0) or as "unwritten".
    bool fireEvent(const std::wstring& name, const std::vector<std::wstring>& args, std::wstring& outcome);
    // Files dropped on the view of a document: a part or assembly file dropped
    // on an assembly is placed into it, anything else is opened.
    void filesDropped(seDocumentC* target, const std::vector<std::wstring>& files);
    const std::vector<seDropS>& drops() const { return drops_; }

    // Event helpers of the application's connection points.
    seFireResultS fireApplicationEvent(const wchar_t* name, std::vector<seArgS> args,
                                       const std::function<HRESULT(SolidEdgeFramework::ISEApplicationEvents*)>& call);

    // Objects released when the current host step has ended (an add-in that
    // disconnected itself is still running when it asks for it).
    void deferRelease(seComPtrT<IUnknown> object);
    void releaseDeferred();

    // One line of the host's report.
    void report(const std::wstring& line);
    void setReporter(std::function<void(const std::wstring&)> reporter) { reporter_ = std::move(reporter); }
    const std::vector<std::wstring>& reportLines() const { return reportLines_; }

    // Closes the documents, destroys the windows and detaches every child.
    void shutdown();

    // The global parameters of 83 and 84 by number.
    std::map<long, seVariantC>& globalParameters() { return globalParameters_; }
    // What the document services keep (seServices.h).
    seHostServicesS services;

private:
    HRESULT getActiveDocument(seCallC& c);
    HRESULT getName(seCallC& c);
    HRESULT getAddIns(seCallC& c);
    HRESULT getDocuments(seCallC& c);
    HRESULT getHwnd(seCallC& c);
    HRESULT getWindows(seCallC& c);
    HRESULT getGeometricVersion(seCallC& c);
    HRESULT startCommand(seCallC& c);
    HRESULT getGlobalParameter(seCallC& c);
    HRESULT setGlobalParameter(seCallC& c);
    HRESULT doIdle(seCallC& c);
    HRESULT quit(seCallC& c);
    HRESULT visibleMember(seCallC& c);
    std::wstring placePart();

    seComPtrT<seDocumentsC> documents_;
    seComPtrT<seAddInsC> addIns_;
    std::vector<seComPtrT<seEnvironmentC>> environments_;
    seComPtrT<seDocumentC> active_;
    HWND main_ = nullptr;
    bool displayAlerts_ = true;
    bool interactive_ = true;
    bool screenUpdating_ = true;
    bool visible_ = true;
    bool quit_ = false;
    std::wstring statusBar_;
    long idleCount_ = 0;
    std::map<long, seVariantC> globalParameters_;
    std::vector<seComPtrT<IUnknown>> deferred_;
    std::vector<seDropS> drops_;
    std::function<void(const std::wstring&)> reporter_;
    std::vector<std::wstring> reportLines_;

};

// --- Environments, add-ins, buttons ---------------------------------------------------------

class seEnvironmentC final : public seObjectC {
public:
    seEnvironmentC(seApplicationC* app, const solidedge::environmentS& env);
    static const seClassS& classInfoOf();
    std::wstring label() const override;
    const solidedge::environmentS& info() const { return env_; }
    void detach() { app_ = nullptr; }

private:
    HRESULT getApplication(seCallC& c);
    HRESULT getName(seCallC& c);
    HRESULT getCatid(seCallC& c);
    seApplicationC* app_;
    solidedge::environmentS env_;
};

// The object a right click located, as the shortcut-menu event hands it
// to the sinks: its "Type" answers the number the event was fired with (a
// failure set up for "LocatedObject" "Type" makes that read fail).
class seLocatedObjectC final : public seObjectC {
public:
    explicit seLocatedObjectC(long type);
    static const seClassS& classInfoOf();
    long type() const { return type_; }

private:
    long type_;
};

class seButtonC final : public seObjectC {
public:
    seButtonC(const std::wstring& environment, const std::wstring& commandBar, long commandId);
    static const seClassS& classInfoOf();
    std::wstring label() const override;
    long style() const { return style_; }
    const std::wstring& imageFile() const { return imageFile_; }
    long commandId() const { return commandId_; }
    const std::wstring& environment() const { return environment_; }
    const std::wstring& commandBar() const { return commandBar_; }

private:
    HRESULT setImageFile(seCallC& c);
    std::wstring environment_;
    std::wstring commandBar_;
    long commandId_;
    long style_ = 0;
    std::wstring imageFile_;
};

// What the registry says of one add-in.
struct seAddInRegistrationS {
    GUID classId = GUID_NULL;
    std::wstring classIdText;       // braces, upper case
    std::wstring description;       // the "409" value
    std::wstring progId;
    bool autoConnect = false;       // after the per-user override
    std::vector<std::wstring> environmentCategories;
};

// One command an add-in registered, and the group it came in.
struct seCommandS {
    long id = 0;
    std::wstring name;
    std::wstring displayText;
    std::wstring helpText;
};
struct seCommandGroupS {
    std::wstring environmentCategory;
    std::wstring category;
    std::wstring resourceFile;
    std::vector<long> imageIds;
    std::vector<seCommandS> commands;
};

// The event source an AddIn hands out (ISEAddIn position 4): an object of
// the type library's class AddInEvents, the source of ISEAddInEvents, and not
// the AddIn itself, so that a sink left through the AddIn stays connected
// where it was advised.
class seAddInEventsC final : public seObjectC {
public:
    explicit seAddInEventsC(std::wstring addInLabel);
    static const seClassS& classInfoOf();
    std::wstring label() const override;

private:
    std::wstring addIn_;
};

class seAddInC final : public seObjectC,
                       public SolidEdgeFramework::ISEAddInEx,
                       public SolidEdgeFramework::ISEAddInEdgeBarEx {
public:
    seAddInC(seApplicationC* app, seAddInRegistrationS registration);
    ~seAddInC() override;
    static const seClassS& classInfoOf();
    std::wstring label() const override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return seObjectC::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return seObjectC::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return seObjectC::Release(); }

    // ISEAddIn
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** application) override;
    HRESULT STDMETHODCALLTYPE get_AddInEvents(IUnknown** eventSource) override;
    HRESULT STDMETHODCALLTYPE get_Connect(VARIANT_BOOL* connected) override;
    HRESULT STDMETHODCALLTYPE put_Connect(VARIANT_BOOL connect) override;
    HRESULT STDMETHODCALLTYPE get_Description(BSTR* description) override;
    HRESULT STDMETHODCALLTYPE put_Description(BSTR description) override;
    HRESULT STDMETHODCALLTYPE get_GUID(BSTR* classIdText) override;
    HRESULT STDMETHODCALLTYPE get_GuiVersion(long* version) override;
    HRESULT STDMETHODCALLTYPE put_GuiVersion(long version) override;
    HRESULT STDMETHODCALLTYPE get_Object(IDispatch** addInObject) override;
    HRESULT STDMETHODCALLTYPE put_Object(IDispatch* addInObject) override;
    HRESULT STDMETHODCALLTYPE get_ProgID(BSTR* progId) override;
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* visible) override;
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL visible) override;
    HRESULT STDMETHODCALLTYPE SetAddInInfo(long instanceHandle, BSTR environmentCategory, BSTR categoryName,
                                           long colorBitmapMedium, long colorBitmapLarge, long monochromeBitmapMedium,
                                           long monochromeBitmapLarge, long commandCount, SAFEARRAY** commandTexts,
                                           SAFEARRAY** commandIds) override;
    HRESULT STDMETHODCALLTYPE AddCommand(BSTR environmentCategory, BSTR commandText, long commandId,
                                         long* assignedId) override;
    // ISEAddInEx
    HRESULT STDMETHODCALLTYPE AddCommandBarButton(BSTR environmentCategory, BSTR commandBarName, long commandId,
                                                  IDispatch** button) override;
    HRESULT STDMETHODCALLTYPE SetAddInInfoEx(BSTR resourceFile, BSTR environmentCategory, BSTR categoryName,
                                             long colorBitmapMedium, long colorBitmapLarge, long monochromeBitmapMedium,
                                             long monochromeBitmapLarge, long commandCount, SAFEARRAY** commandTexts,
                                             SAFEARRAY** commandIds) override;
    HRESULT STDMETHODCALLTYPE get_AddInEdgeBarEvents(IUnknown** eventSource) override;
    // ISEAddInEdgeBar, ISEAddInEdgeBarEx
    HRESULT STDMETHODCALLTYPE AddPage(IDispatch* document, long resourceInstance, long resourceId, BSTR tooltip,
                                      long options, long* page) override;
    HRESULT STDMETHODCALLTYPE RemovePage(IDispatch* document, long page, long options) override;
    HRESULT STDMETHODCALLTYPE SetActivePage(IDispatch* document, long page, long options) override;
    HRESULT STDMETHODCALLTYPE AddPageEx(IDispatch* document, BSTR resourceFile, long resourceId, BSTR tooltip,
                                        long options, long* page) override;

    const seAddInRegistrationS& registration() const { return reg_; }
    bool connected() const { return connected_; }
    // Connects (creates the add-in, OnConnection, OnConnectToEnvironment for
    // each registered environment) or disconnects (OnDisconnection, the
    // add-in released once the current host step has ended).
    HRESULT setConnect(bool connect, long mode);
    bool hasCommand(long commandId) const;
    const std::vector<seCommandGroupS>& commandGroups() const { return groups_; }
    const std::vector<seComPtrT<seButtonC>>& buttons() const { return buttons_; }
    // The AddIn's event source, which holds the add-in-events sinks.
    seAddInEventsC* events() const { return events_.get(); }
    // Fires OnCommand into the add-in's sinks.
    seFireResultS fireCommand(long commandId);
    // The edge-bar events into the add-in's sinks: a page is wanted for the
    // document (method 1), the document's page goes (2), whether the page
    // can be shown (3; the last sink's answer in displayable).
    seFireResultS fireEdgeBarAddPage(IDispatch* document);
    seFireResultS fireEdgeBarRemovePage(IDispatch* document);
    seFireResultS fireEdgeBarIsPageDisplayable(IDispatch* document, bool& displayable);
    // The edge-bar pages made and not removed, and the one shown last.
    const std::vector<HWND>& pages() const { return pages_; }
    HWND activePage() const { return activePage_; }
    void detach();

protected:
    void* queryCustom(REFIID iid) override;

private:
    HRESULT getApplication(seCallC& c);
    HRESULT connectMember(seCallC& c);
    HRESULT getGuid(seCallC& c);
    HRESULT getProgId(seCallC& c);
    HRESULT registerGroup(const wchar_t* member, int position, const std::wstring& resource, BSTR environmentCategory,
                          BSTR categoryName, const long (&imageIds)[4], long commandCount, SAFEARRAY** commandTexts,
                          SAFEARRAY** commandIds);
    HRESULT connect(long mode);
    HRESULT disconnect(long mode);
    void reportHoldings();
    HRESULT addPage(const wchar_t* member, int position, IDispatch* document, const std::wstring* resourceFile,
                    long resourceId, BSTR tooltip, long options, long* page);

    seApplicationC* app_;
    seAddInRegistrationS reg_;
    seComPtrT<seAddInEventsC> events_;
    bool connected_ = false;
    bool busy_ = false;
    seComPtrT<SolidEdgeFramework::ISolidEdgeAddIn> instance_;
    // The automation object the add-in put into its AddIn (Object).
    seComPtrT<IDispatch> object_;
    std::wstring description_;
    long guiVersion_ = 0;
    bool visible_ = true;
    std::set<std::wstring> environmentsSeen_;
    // The library the add-in object's code is in (while connected), to
    // tell its sinks on the Application from those of other add-ins.
    HMODULE module_ = nullptr;
    std::vector<seCommandGroupS> groups_;
    std::vector<seComPtrT<seButtonC>> buttons_;
    std::vector<HWND> pages_;
    std::map<HWND, const seObjectC*> pageDocuments_;  // identities only, not held
    HWND activePage_ = nullptr;

};

class seAddInsC final : public seCollectionT<seAddInsC, seAddInC> {
public:
    explicit seAddInsC(seApplicationC* app);
    static const seClassS& classInfoOf();

    seAddInC* add(seAddInRegistrationS registration);
    size_t count() const { return items_.size(); }
    seAddInC* at(size_t index) const { return items_[index].get(); }  // 0-based
    seAddInC* find(const std::wstring& classIdText) const;
    long indexOf(const seAddInC* addIn) const;  // 1-based, 0 when absent
    void detach();
    IDispatch* applicationObject() const;
    // Item takes an add-in's class id text or program id.
    static bool hasKey(const seAddInC& addIn, const std::wstring& key);

private:
    seApplicationC* app_;
    std::vector<seComPtrT<seAddInC>> items_;
};

}  // namespace sestandin
