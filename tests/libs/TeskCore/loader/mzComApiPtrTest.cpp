// Module-wide dispatch holders: emptied when the server stops, failing then
// like an empty client; built while the server runs they link themselves and
// call nothing; assignment keeps their place in the event list.
#include "mzComApiPtr.h"

#include <string>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComEngine.h"

using TeskCadComm::mzComApiPtrT;

namespace apiptrtest {

// An object answering "mzIDispatch" that counts the calls it receives.
class countingDispatchC : public mzComDispatchBaseC {
public:
    unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC& result,
                          mzComPtrT<mzIException>&) override {
        ++calls;
        result = 1;
        return 0;
    }
    int calls = 0;
};

std::string lastRecord() {
    mzComPtrT<mzIException> exception = mzComGetLastException();
    if (!exception) return "none";
    mzComStringC source, description;
    exception->getSource(source);
    exception->getDescription(description);
    return source.toStdString() + " / " + description.toStdString();
}

mzServerStateEventBaseC* eventOf(mzComServerStateEventC& event) { return &event; }

}  // namespace apiptrtest

using namespace apiptrtest;

TEST(ModuleDispatchHolder, IsEmptiedWhenTheServerStopsAndThenFailsLikeAnEmptyClient) {
    mzComObjPtrT<countingDispatchC> object = new countingDispatchC;
    mzComPtrT<mzIDispatch> dispatch(object->dispatchInterface());
    {
        // Built before the start, like the module's static holders.
        mzComApiPtrT<mzIDispatchC> assigned;
        mzComApiPtrT<mzIDispatchC> fromPointer(dispatch);
        mzComApiPtrT<mzIDispatchC> fromClient{mzIDispatchC(dispatch)};
        mzComApiPtrT<mzIDispatchC> copy(fromPointer);
        assigned = dispatch;
        EXPECT_EQ(object->refCount(), 6);

        ASSERT_EQ(mzComStartServer(1), 0u);
        EXPECT_EQ(object->calls, 0) << "serverInit does nothing";
        EXPECT_EQ(assigned.invoke("Ping").isEmpty(), false);
        EXPECT_EQ(object->calls, 1);
        ASSERT_EQ(mzComStopServer(), 0u);

        EXPECT_EQ(object->refCount(), 2) << "every holder released its object while the engine ran";
        for (mzIDispatchC* holder : {static_cast<mzIDispatchC*>(&assigned), static_cast<mzIDispatchC*>(&fromPointer),
                                     static_cast<mzIDispatchC*>(&fromClient), static_cast<mzIDispatchC*>(&copy)}) {
            EXPECT_FALSE(*holder);
        }

        // Calls through an emptied holder fail as on an empty client.
        EXPECT_TRUE(assigned._invoke("Ping", mzComVariantArrayC()).isEmpty());
        EXPECT_EQ(lastRecord(), "Dispatch Call / Empty Object");
        mzComVariantC result;
        EXPECT_EQ(copy.invokeByName("Ping", 1, mzComVariantArrayC(), result), 1u);
        EXPECT_EQ(lastRecord(), "Invoke / Call on NULL object");
        EXPECT_EQ(object->calls, 1);

        // What it is given after the stop stays until its destructor.
        assigned = dispatch;
        EXPECT_EQ(object->refCount(), 3);
    }
    EXPECT_EQ(object->refCount(), 2);
    mzComLastExceptionCell().release();
}

TEST(ModuleDispatchHolder, BuiltWhileTheServerRunsItLinksItselfAndCallsNothing) {
    mzComObjPtrT<countingDispatchC> object = new countingDispatchC;
    mzComPtrT<mzIDispatch> dispatch(object->dispatchInterface());
    ASSERT_EQ(mzComStartServer(1), 0u);
    mzServerStateBlockS* block = mzComServerStateBlock();
    {
        mzComApiPtrT<mzIDispatchC> holder(dispatch);
        EXPECT_EQ(block->newest, eventOf(holder)) << "linked at the newest end";
        EXPECT_EQ(holder.eventPriority(), 0);
        EXPECT_EQ(object->calls, 0);
        EXPECT_EQ(object->refCount(), 3);

        // Assignment changes the held object only; the holders keep their places.
        mzComApiPtrT<mzIDispatchC> later;
        EXPECT_EQ(block->newest, eventOf(later));
        holder = later;
        later = dispatch;
        EXPECT_EQ(block->newest, eventOf(later));
        EXPECT_EQ(eventOf(holder)->newer, eventOf(later));
        EXPECT_FALSE(holder);
        EXPECT_EQ(object->refCount(), 3);

        // Destroying an empty holder only unlinks it.
        {
            mzComApiPtrT<mzIDispatchC> empty;
            EXPECT_EQ(block->newest, eventOf(empty));
        }
        EXPECT_EQ(block->newest, eventOf(later));

        ASSERT_EQ(mzComStopServer(), 0u);
        EXPECT_FALSE(later) << "it is linked: the stop emptied it";
        EXPECT_EQ(object->refCount(), 2);
        EXPECT_EQ(object->calls, 0);
    }
    EXPECT_EQ(object->refCount(), 2);
}
