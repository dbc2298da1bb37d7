// The measure scripting object: the catalog's scripts let the user pick a
// chain of objects in the active assembly with the interactive locate
// command and read the minimum distances between neighbours of the chain
// (in millimetres). The application object makes a new one for every
// request of "iface.measure". Scripts see it as a "cadMeasureProxyC".
#pragma once

#include "TeskCadXchgMeasure.h"
#include "mySelector.h"

class myMeasureProxyC : public TeskCadXchg::cadMeasureProxyC, public mySelectorC {
public:
    explicit myMeasureProxyC(seCom::dispatchPtrT application);
    // Empties the picks and stops a running locate command; a failure of
    // Solid Edge on the way is logged and does not leave the destructor.
    ~myMeasureProxyC() override;

    // Stores the bounds (numbers of distances) and the kind of objects that
    // may be picked, starts picking in the active assembly and shows the
    // prompt. 0 when picking started; 1 with a prompt text otherwise. The
    // text is not used.
    unsigned measureDistanceChainStart(const mzComStringC& text, int minimum, int maximum, int kind) override;
    // The distances between neighbours of the picks, times 1000, into
    // result when their number is within the bounds (0); else 1 and result
    // untouched. Picking stops in both cases.
    unsigned measureEnd(mzComVariantC& result) override;
    // Changes nothing; 0.
    unsigned measureAbort() override { return 0; }

    // Empties the picks; off stops the locate command; on starts it when
    // none runs and sets the filter entries of the kind.
    void SwitchOnLocateCommand(bool on, int kind);

    // Reorders the picks into a chain starting at an end of the widest pair,
    // each next the nearest one left; the points keep their order.
    void orderChain();

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int kind() const { return kind_; }

private:
    // Before the first start no number of picks is within the bounds.
    int minimum_ = 1;
    int maximum_ = 0;
    int kind_ = -1;
};
