// The 2D reader and its two node handlers.
//
// myMetaReader2dC pings the catalog before every node it dispatches. The
// drawing handler ("DRAWING") moves the items of every figure by minus half
// the width and height of the drawing's box, then lets the reader run each
// figure. The figure handler ("FIGURE") draws a figure into the sheet of the
// active draft: its items turned by "ROTATION", moved to "INSERTPOINT" and
// then to the sheet's middle, as lines, arcs, circles, ellipses and
// elliptical arcs (the other items approximated by those); its hatch lines
// as stored. Each element takes the line style the creation options name
// for the current "SHAPEATTR" type, in the language of the installation
// when that option is set. A grouped figure ("GROUP" "YES" and
// "forceNoGroup" 0) draws into a new group named after it.
#pragma once

#include "gen2dCreation.h"
#include "m2dDocument.h"
#include "reader.h"

class mDocumentCreationOptionSettingsC;

class myMetaReader2dC : public metaReaderC {
public:
    explicit myMetaReader2dC(seCreation2dS* context) : creation(context) {}
    ~myMetaReader2dC() override = default;
    // Pings the catalog (the result is not used), then dispatches.
    void exeNode(metaTreePtrT node, void* data, int forceClass) override;

    seCreation2dS* creation;
};

class m2dHandlerC : public metaComC {
public:
    explicit m2dHandlerC(const mzComStringC& key) : metaComC(key) {}
};

class m2dDrawingHandlerC : public m2dHandlerC {
public:
    m2dDrawingHandlerC() : m2dHandlerC(m2dDrawingC::typeKey()) {}
    void execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) override;
};

class m2dFigureHandlerC : public m2dHandlerC {
public:
    // Reads the installation's language id; errorC "Initialization of
    // InstallData failed" when the installation object cannot be had,
    // _com_error when its language call fails.
    m2dFigureHandlerC();
    void execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) override;

    // The option name + "_" + language id when that is not empty, else the
    // option itself.
    mzComStringC lineStyleName(const char* name, mDocumentCreationOptionSettingsC& settings);

    unsigned long languageId() const { return languageId_; }

private:
    unsigned long languageId_ = 0;
};
