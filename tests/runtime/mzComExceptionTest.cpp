// Component exceptions: the chain text, appending inner exceptions, the
// per-thread last exception and its clearing when the server stops.
#include "mzComException.h"

#include <string>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComEngine.h"
#include "runtimeTestHelpers.h"

namespace {

// Builds a component exception from plain source and description texts.
mzComPtrT<mzIException> made(const char* source, const char* description) {
    return mzComMakeException(mzComStringC(source), mzComStringC(description));
}

// Every piece of the chain, the first included, is preceded by the "\n" separator.
std::string chainText(mzComPtrT<mzIException> exception) {
    return mzComExceptionChainText(exception, mzComStringC("\n")).toStdString();
}

// A foreign exception object whose inner exception is itself: a ring that no
// setInner would have made.
class ringExceptionC : public mzComExceptionC {
public:
    // Its source is "s" and its description "d"; getInner always returns the object itself, so
    // following inner exceptions never reaches an end.
    ringExceptionC() : mzComExceptionC(mzComStringC("s"), mzComStringC("d")) {}
    unsigned getInner(mzComPtrT<mzIException>& out) override {
        out = interfacePointer();
        return 0;
    }
};

// Builds the expected text of a ring walk, which repeats one entry as often as the chain limit
// allows.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

}  // namespace

TEST(ComException, ChainTextsWithInnerExceptionsAppendedAtTheEnd) {
    mzComPtrT<mzIException> invoke = made("Invoke", "Call on NULL object");
    EXPECT_EQ(chainText(invoke), "\nInvoke\nCall on NULL object");
    int code = 0;
    // An exception made by mzComMakeException has code 1.
    invoke->getCode(code);
    EXPECT_EQ(code, 1);

    mzComPtrT<mzIException> outer = made("Dispatch Call", "Empty Object");
    mzComPtrT<mzIException> second = made("Typeconversion", "Error convert return value in method 'x'");
    EXPECT_EQ(outer->setInner(invoke.get()), 0u);
    // setInner appends at the end of the chain: getInner still gives invoke, and second becomes
    // invoke's inner, as invoke's chain text below shows.
    EXPECT_EQ(outer->setInner(second.get()), 0u);  // goes behind the first inner one
    mzComPtrT<mzIException> inner;
    outer->getInner(inner);
    EXPECT_EQ(inner.get(), invoke.get());
    EXPECT_EQ(chainText(outer),
              "\nDispatch Call\nEmpty Object\nInvoke\nCall on NULL object"
              "\nTypeconversion\nError convert return value in method 'x'");

    // The text is appended to what out holds; the pointer passed in is emptied.
    mzComPtrT<mzIException> walked = outer;
    mzComStringC out("start");
    // Walks a copy, so outer survives the call. The call returns false when a chain was written
    // and leaves the pointer passed in empty.
    EXPECT_FALSE(mzComExceptionText(walked, out, mzComStringC("|")));
    EXPECT_FALSE(walked);
    EXPECT_EQ(out.toStdString(),
              "start|Dispatch Call|Empty Object|Invoke|Call on NULL object"
              "|Typeconversion|Error convert return value in method 'x'");
    mzComPtrT<mzIException> none;
    // With no exception the call returns true, and the text already in out is kept.
    EXPECT_TRUE(mzComExceptionText(none, out, mzComStringC("|")));
    EXPECT_EQ(out.toStdString().substr(0, 5), "start");

    // A null inner, or one that would close the chain into a ring, changes nothing.
    mzComPtrT<mzIException> lone = made("s", "d");
    EXPECT_EQ(lone->setInner(nullptr), 0u);
    EXPECT_EQ(lone->setInner(lone.get()), 0u);
    // Linking invoke to outer would close outer, invoke, second into a ring, so the call still
    // returns 0 but links nothing.
    EXPECT_EQ(invoke->setInner(outer.get()), 0u);  // outer already leads to invoke
    EXPECT_EQ(chainText(lone), "\ns\nd");
    EXPECT_EQ(chainText(invoke),
              "\nInvoke\nCall on NULL object\nTypeconversion\nError convert return value in method 'x'");
}

TEST(ComException, ChainTextsGiveEitherTextFirstAndEndALoopingChain) {
    mzComPtrT<mzIException> outer = made("Dispatch Call", "Empty Object");
    outer->setInner(made("Invoke", "Call on NULL object").get());
    mzComStringC sourceLeads("start"), descriptionLeads;
    mzComAppendChainText(outer, sourceLeads, mzComStringC("|"), sourceFirst);
    mzComAppendChainText(outer, descriptionLeads, mzComStringC("|"), descriptionFirst);
    EXPECT_EQ(sourceLeads.toStdString(), "start|Dispatch Call|Empty Object|Invoke|Call on NULL object");
    // Appending starts from an empty string, so the text begins with the separator; each entry
    // gives its description before its source.
    EXPECT_EQ(descriptionLeads.toStdString(), "|Empty Object|Dispatch Call|Call on NULL object|Invoke");
    EXPECT_TRUE(outer) << "the chain given is kept";
    mzComStringC none("kept");
    // Unlike mzComExceptionText, appending takes the chain by value and leaves the caller's
    // pointer as it was; a null chain adds nothing.
    mzComAppendChainText(mzComPtrT<mzIException>(), none, mzComStringC("|"), sourceFirst);
    EXPECT_EQ(none.toStdString(), "kept");

    // A ring ends after the longest chain followed, in either order.
    mzComPtrT<mzIException> ring(static_cast<mzIException*>(new ringExceptionC));
    // The walk stops after mzComMaxExceptionChain entries instead of looping forever.
    EXPECT_EQ(chainText(ring), repeated("\ns\nd", mzComMaxExceptionChain));
    mzComStringC ringText;
    mzComAppendChainText(ring, ringText, mzComStringC("|"), descriptionFirst);
    EXPECT_EQ(ringText.toStdString(), repeated("|d|s", mzComMaxExceptionChain));
    // After both walks only ring holds the object, so walking the chain leaves no extra reference
    // behind.
    EXPECT_EQ(static_cast<ringExceptionC*>(ring.get())->refCount(), 1) << "the walk keeps no reference";
}

TEST(ComException, EachThreadHasItsOwnLastExceptionAndTheServerStopClearsThemAll) {
    // Starts from "stale" to show that, with no last exception, the text is emptied and false is
    // returned.
    mzComStringC text("stale");
    EXPECT_FALSE(mzComGetLastErrorText(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(mzComGetLastException());

    // The cell is this thread's own slot and can be assigned directly.
    mzComLastExceptionCell() = made("Invoke", "Call on NULL object");
    EXPECT_TRUE(mzComGetLastErrorText(text));
    EXPECT_EQ(text.toStdString(), "\nInvoke\nCall on NULL object");

    // stored tells the main thread that the worker has set its exception; stopped lets the worker
    // go on after the server stop; checked reports that the worker's last check is done.
    rttest::eventC stored;
    rttest::eventC stopped;
    rttest::eventC checked;
    bool otherSawNone = false;
    bool otherKept = false;
    bool otherEmptyAfterStop = false;
    rttest::workerC other([&] {
        otherSawNone = !mzComGetLastException();
        mzComLastExceptionCell() = made("Other", "thread");
        otherKept = bool(mzComGetLastException());
        stored.set();
        stopped.wait();
        otherEmptyAfterStop = !mzComGetLastException();
        checked.set();
    });
    ASSERT_TRUE(stored.wait());
    EXPECT_TRUE(otherSawNone);
    EXPECT_TRUE(otherKept);
    mzComStringC mine;
    mzComGetLastErrorText(mine);
    // The worker's exception did not replace this thread's exception.
    EXPECT_EQ(mine.toStdString(), "\nInvoke\nCall on NULL object");

    ASSERT_EQ(mzComStartServer(1), 0u);
    // Stopping the server clears the last exception of every thread, including the worker, which
    // is still running and checks its own cell once stopped is set.
    ASSERT_EQ(mzComStopServer(), 0u);
    EXPECT_FALSE(mzComGetLastException());
    stopped.set();
    ASSERT_TRUE(checked.wait());
    EXPECT_TRUE(otherEmptyAfterStop);
}
