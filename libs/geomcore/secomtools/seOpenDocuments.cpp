/*
 * Finds out whether a file's document is already open in the CAD application, either as a document
 * of its own or as the document of an occurrence inside an open assembly, and opens it only when
 * it is not. docIsLoaded walks the application's Documents and compares normalised full names; for
 * assembly documents it falls back to findDocumentInAssembly. That search uses the assembly's
 * select set as scratch space: it saves the selection, lets a query put its matches into the set,
 * restores the selection, and then checks each match's occurrence file name. OpenDocCond reuses a
 * document found by GetDocumentByName before opening the file itself.
 */
#include "seOpenDocuments.h"

#include <vector>

#include "TeskCadCommContext.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadWinComUtils.h"
#include "mzComPath.h"
#include "mzComVariant.h"
#include "seDocuments.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// The "FullName" read by name as text; empty when it cannot be read.
mzComStringC fullNameOf(IDispatch* document) {
    _bstr_t value;
    mzComStringC text;
    // The length is passed so fromWide reads exactly the BSTR's characters; a failed read or a
    // zero length leaves the text empty.
    if (seCom::byName::getText(document, L"FullName", value) && value.length())
        text = mzComStringC::fromWide(static_cast<const wchar_t*>(value), int(value.length()));
    return text;
}

// Copies the items at indices 1 to Count, re-reading Count on every pass, so the set can be
// emptied and rebuilt later.
std::vector<dispatchPtrT> selectedItems(IDispatch* selectSet) {
    std::vector<dispatchPtrT> items;
    for (long i = 1; i <= seCom::toLong(seCom::get(selectSet, did::selectSet::Count)); ++i)
        items.push_back(seCom::item(selectSet, i));
    return items;
}

// Empties the set, then adds each saved item back in its saved order.
void restoreSelection(IDispatch* selectSet, const std::vector<dispatchPtrT>& saved) {
    seCom::call(selectSet, did::selectSet::RemoveAll);
    for (const auto& item : saved) seCom::call(selectSet, did::selectSet::Add, {seCom::disp(item)});
}

// The candidates of the query: the items it put into the select set.
std::vector<dispatchPtrT> runQuery(IDispatch* assembly, IDispatch* selectSet, const mzComStringC& fullName) {
    dispatchPtrT queries = seCom::getObject(assembly, did::assemblyDocument::Queries);
    dispatchPtrT query = seCom::getObject(queries, did::queries::Query);
    seCom::needObject(query.GetInterfacePtr());
    seCom::put(query, did::query::Scope, seCom::i4(0));
    seCom::put(query, did::query::Flag5, seCom::vbool(false));
    seCom::put(query, did::query::Flag4, seCom::vbool(true));
    seCom::call(query, did::query::Clear);
    // The criterion gets only the path's fileName(), so matches can lie in other folders;
    // findDocumentInAssembly then compares the whole occurrence file name.
    mzComStringC searched = mzComPathC(fullName).fileName();
    seCom::call(query, did::query::AddCriteria,
                {seCom::i4(0), seCom::bstr(L""), seCom::i4(0), seCom::bstr(searched.toStdWString().c_str())});
    // With no matches the select set is left as the caller emptied it.
    if (seCom::toLong(seCom::get(query, did::query::MatchesCount)) == 0) return {};
    // Adding the query to the select set makes its matches enumerable there; they are copied out
    // and the set is emptied again before the caller restores its saved selection.
    seCom::call(selectSet, did::selectSet::Add, {seCom::disp(query)});
    std::vector<dispatchPtrT> candidates = selectedItems(selectSet);
    seCom::call(selectSet, did::selectSet::RemoveAll);
    return candidates;
}

}  // namespace

int findDocumentInAssembly(IDispatch* document, const mzComStringC& fullName, dispatchPtrT& out) {
    try {
        dispatchPtrT assembly = seCom::queryDispatch(document, SolidEdgeAssembly::IID_AssemblyDocument);
        // A document without the assembly interface is not searched and gives 0.
        if (!assembly) return 0;
        dispatchPtrT selectSet = seCom::getObject(assembly, did::assemblyDocument::SelectSet);
        seCom::needObject(selectSet.GetInterfacePtr());
        // The selection is saved before it is cleared because runQuery fills the select set with
        // its matches.
        std::vector<dispatchPtrT> saved = selectedItems(selectSet);
        seCom::call(selectSet, did::selectSet::RemoveAll);
        std::vector<dispatchPtrT> candidates;
        try {
            candidates = runQuery(assembly, selectSet, fullName);
        } catch (...) {
            // A failing query counts as no candidates, so the restore below still runs.
            candidates.clear();
        }
        restoreSelection(selectSet, saved);
        std::wstring wanted = fullName.toStdWString();
        for (const auto& candidate : candidates) {
            // A candidate is either an occurrence or a reference whose Object is an occurrence;
            // anything else is skipped.
            dispatchPtrT occurrence = seCom::queryDispatch(candidate, SolidEdgeAssembly::IID_Occurrence);
            if (!occurrence) {
                dispatchPtrT reference = seCom::queryDispatch(candidate, SolidEdgeFramework::IID_Reference);
                if (!reference) continue;
                dispatchPtrT object = seCom::getObject(reference, did::reference::Object);
                occurrence = seCom::queryDispatch(object, SolidEdgeAssembly::IID_Occurrence);
                if (!occurrence) continue;
            }
            _bstr_t file = seCom::toText(seCom::get(occurrence, did::occurrence::OccurrenceFileName));
            // An exact, case-sensitive comparison of the whole file name; a file name of length
            // zero is compared as empty text.
            if (std::wstring(file.length() ? static_cast<const wchar_t*>(file) : L"") == wanted) {
                out = seCom::getObject(occurrence, did::occurrence::OccurrenceDocument);
                return 1;
            }
        }
    } catch (...) {
    }
    // Any COM failure ends up here; out is assigned only on a match.
    return 0;
}

int docIsLoaded(IDispatch* seApp, const mzComStringC& docName, dispatchPtrT& seDocDsp) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "docIsLoaded(seApp, docName, seDocDsp)", 5000, [&]() -> int {
        dispatchPtrT documents = seCom::getObject(seApp, did::application::Documents);
        long count = seCom::toLong(seCom::get(documents, did::documents::Count));
        for (long i = 1; i <= count; ++i) {
            dispatchPtrT document = seCom::item(documents, i);
            long type = TeskCadWin::getDispatchType(document);
            // Only the document's name is normalised, not docName, so the caller has to pass a
            // normalised name for a match.
            mzComStringC normalised = mzComPathC(fullNameOf(document)).normalized().toString();
            if (normalised.compare(docName) == 0) {
                seDocDsp = document;
                return 1;
            }
            // Each document is first compared itself; only an assembly type that does not match is
            // then searched for members, so earlier indices win.
            if (isAssemblyType(int(type)) && findDocumentInAssembly(document, docName, seDocDsp) == 1) return 1;
        }
        return 0;
    });
}

dispatchPtrT GetDocumentByName(IDispatch* app, const mzComStringC& name, int) {
    logFrameC frame(__FILE__, __func__, __LINE__, "GetDocumentByName", 5000);
    SE_LOG(5000, name);
    dispatchPtrT documents = seCom::getObject(app, did::application::Documents);
    long count = seCom::toLong(seCom::get(documents, did::documents::Count));
    // Walked from the last index down, so among several matching documents the one with the
    // highest index is returned.
    for (long i = count; i >= 1; --i) {
        dispatchPtrT document = seCom::item(documents, i);
        mzComStringC first, second;
        bool known = false;
        // Only part and assembly documents have their names read; for any other document both
        // texts stay empty.
        if (TeskCadWin::TestObjectGUIDCOM(document, SolidEdgeAssembly::IID_AssemblyDocument)) {
            SE_LOG(5000, mzComStringC("asm"));
            known = true;
        } else if (TeskCadWin::TestObjectGUIDCOM(document, SolidEdgePart::IID_PartDocument)) {
            SE_LOG(5000, mzComStringC("part"));
            known = true;
        }
        if (known) {
            first = mzComStringC::fromBstr(seCom::toText(seCom::get(document, did::document::Name)));
            second = mzComStringC::fromBstr(seCom::toText(seCom::get(document, did::document::FullName)));
        }
        SE_LOG(5000, first + ", " + second);
        // Either the short Name or the FullName may match, each compared exactly.
        if (first.compare(name) == 0 || second.compare(name) == 0) return document;
    }
    SE_LOG(5000, mzComStringC("not found"));
    return {};
}

dispatchPtrT OpenDocCond(IDispatch* app, const mzComStringC& docName, int activate) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "OpenDocCond(app, docName, activate)", 5000, [&]() {
        // An already open document is returned as it is; no global parameter is touched on this
        // path.
        if (dispatchPtrT open = GetDocumentByName(app, docName, 0)) {
            SE_LOG(5000, mzComStringC("Checkpoint"));
            if (activate) seCom::byName::call(open, L"Activate");
            return open;
        }
        int readOnly = 1;
        mzComVariantC option = TeskCadComm::getGlobalOptions(mzComStringC("velarix"))
                                   .getOption(mzComStringC("Interface"), mzComStringC("openAsReadOnly"), mzComVariantC(1));
        // When toInt returns non-zero, readOnly is taken from the option's text instead, and text
        // that is not a number gives 1.
        if (option.toInt(&readOnly) != 0) {
            bool numeric = false;
            readOnly = option.asString().toInt(&numeric);
            if (!numeric) readOnly = 1;
        }
        dispatchPtrT documents = seCom::getObject(app, did::application::Documents);
        // Open gets the name and five missing optional arguments.
        auto open = [&]() {
            return seCom::callObject(documents, did::documents::Open,
                                     {seCom::bstr(docName.toStdWString().c_str()), seCom::missing(), seCom::missing(),
                                      seCom::missing(), seCom::missing(), seCom::missing()});
        };
        // With the option at 0 the file opens with the user's parameters unchanged.
        if (!readOnly) return open();
        // Both parameters are read into variants first so that restore can write back exactly what
        // was there.
        _variant_t saved89, saved95;
        seCom::call(app, did::application::GetGlobalParameter, {seCom::i4(89), seCom::variantRef(&saved89)});
        seCom::call(app, did::application::GetGlobalParameter, {seCom::i4(95), seCom::variantRef(&saved95)});
        seCom::call(app, did::application::SetGlobalParameter, {seCom::i4(89), seCom::i2(-1)});
        seCom::call(app, did::application::SetGlobalParameter, {seCom::i4(95), seCom::i2(-1)});
        auto restore = [&]() {
            seCom::call(app, did::application::SetGlobalParameter, {seCom::i4(89), saved89});
            seCom::call(app, did::application::SetGlobalParameter, {seCom::i4(95), saved95});
        };
        dispatchPtrT opened;
        try {
            opened = open();
        } catch (...) {
            // The user's settings come back also when the open is refused.
            restore();
            throw;
        }
        // The same restore on the success path, so the two parameters are -1 only during the open.
        restore();
        return opened;
    });
}
