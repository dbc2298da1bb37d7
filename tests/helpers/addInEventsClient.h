// Another client of an AddIn's event source: a sink of the add-in events
// advised on the source the AddIn hands out (ISEAddIn position 4), which
// counts the commands that reach it; and the add-in events the source still
// delivers. For the checks that an add-in lets its own sink go where it was
// advised and leaves the others' sinks alone.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <vector>

#include <gtest/gtest.h>

#include "seModel.h"
#include "seUnknown.h"
#include "solidedge/seInterfaces.h"

namespace addinevents {

class otherClientC final
    : public sestandin::seUnknownT<otherClientC, SolidEdgeFramework::ISEAddInEvents, SolidEdgeFramework::IID_ISEAddInEvents> {
public:
    // Advised on the AddIn's event source while it lives.
    explicit otherClientC(sestandin::seAddInC& addIn) {
        IUnknown* source = nullptr;
        EXPECT_EQ(addIn.get_AddInEvents(&source), S_OK);
        IConnectionPointContainer* container = nullptr;
        if (source) source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (source) source->Release();
        if (container) container->FindConnectionPoint(SolidEdgeFramework::IID_ISEAddInEvents, &point_);
        if (container) container->Release();
        EXPECT_NE(point_, nullptr);
        if (point_) EXPECT_EQ(point_->Advise(this, &cookie_), S_OK);
    }
    ~otherClientC() {
        if (point_) {
            EXPECT_EQ(point_->Unadvise(cookie_), S_OK) << "the other client's sink was let go by someone else";
            point_->Release();
        }
    }
    otherClientC(const otherClientC&) = delete;
    otherClientC& operator=(const otherClientC&) = delete;

    HRESULT STDMETHODCALLTYPE OnCommand(long commandId) override {
        commands.push_back(commandId);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnCommandHelp(long, long, long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnCommandUpdateUI(long, long*, BSTR* text, long*) override {
        if (text) *text = nullptr;
        return S_OK;
    }

    std::vector<long> commands;  // the commands that reached this sink

private:
    IConnectionPoint* point_ = nullptr;
    DWORD cookie_ = 0;
};

}  // namespace addinevents
