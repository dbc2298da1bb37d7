/*
 * Builds names of bounded length for a document. getNameLimited keeps NAME when it fits; otherwise
 * it calls makeShortName, which tries the SHORTNAME text shortened by makeShortIdent, then a
 * digest from the helper component, and only then a process-unique name. makeShortIdent has its
 * own fallbacks: it strips the text to letters and digits and finally makes a CRC-32 identifier. A
 * non-empty SHORTNAME therefore never reaches the unique name.
 */
#include "mDocumentName.h"

#include <atomic>
#include <ctime>
#include <string>

#include "metaObjScalar.h"
#include "metaObjectCRC.h"
#include "mzComDispatch.h"
#include "proxyAutoTypeCast.h"

mzComStringC mDocumentC::getShortName() { return getTypedProperty<metaObjStrC>(*this, "SHORTNAME"); }

mzComStringC mDocumentC::getNameLimited(int maxLen) {
    mzComStringC name = getName();
    // A maxLen of -1 means no limit. Any other negative maxLen sends every non-empty name to
    // makeShortName, which treats it as 16.
    if (name.isEmpty() || (maxLen != -1 && name.length() > maxLen)) return makeShortName(maxLen);
    return name;
}

mzComStringC mDocumentC::makeShortName(int maxLen) {
    if (maxLen < 0) maxLen = 16;
    mzComStringC shortName = getShortName();
    if (!shortName.isEmpty()) return makeShortIdent(getTreePtr(), shortName, maxLen);
    mzComStringC digest = makeDigestIdent(getTreePtr(), maxLen);
    if (!digest.isEmpty()) return digest;
    return makeUniqueName();
}

mzComStringC makeShortIdent(metaTreePtrT node, const mzComStringC& text, int maxLen) {
    if (text.length() < maxLen) return text;

    // Letters and digits only, scanned from the last character to the first.
    std::wstring characters = text.toStdWString();
    // Walking backwards lets erase remove a character without shifting the ones not yet checked.
    // For example, "Pump-housing DN50" (17 characters, maxLen 16) becomes "PumphousingDN50" (15
    // characters), and that is returned.
    for (size_t i = characters.size(); i > 0; --i) {
        mzComCharC c(characters[i - 1]);
        if (!c.isLetter() && !c.isDigit()) characters.erase(i - 1, 1);
    }
    mzComStringC cleaned(characters.c_str(), int(characters.size()));
    if (cleaned.length() >= 10 && cleaned.length() < maxLen) return cleaned;

    if (node) {
        mzComStringC digest = makeDigestIdent(node, maxLen);
        if (!digest.isEmpty()) return digest;
    }
    // The check value of the text itself, written as the unsigned number it
    // is (values of 2^31 and above too).
    std::string bytes = text.toByteString();
    uint32_t crc = computeCrc32(bytes.data(), unsigned(bytes.size()));
    // A check value of 12345 gives "TVN_0000012345": width 10, base 10, padded with '0'.
    return mzComStringC("TVN_%1").arg(int64_t(crc), 10, 10, mzComCharC('0'));
}

mzComStringC makeShortIdent(const mzComStringC& text, int maxLen) {
    return makeShortIdent(metaTreePtrT(), text, maxLen);
}

mzComStringC makeDigestIdent(metaTreePtrT node, int maxLen) {
    if (!node) return mzComStringC();
    mzComStringC text = metaObjectC(node, 0).getText(1, 0);
    if (text.isEmpty()) return mzComStringC();
    mzIDispatchC helper = mzIDispatchC::createByName("tvntools.helpfu");
    mzComVariantC result;
    unsigned rc = helper.invokeMethod(mzComStringC("MD5Calculate"),
                                      dispatchPackArguments(text, mzComStringC(kShortIdentAlphabet), maxLen), result);
    if (rc != 0) return mzComStringC();
    return variantToString(result);
}

mzComStringC makeUniqueName() {
    static std::atomic<uint32_t> counter{0};
    // The atomic increment gives concurrent callers distinct numbers; the seconds are cut to 32
    // bits.
    uint32_t n = ++counter;
    uint32_t seconds = uint32_t(uint64_t(std::time(nullptr)));
    return mzComStringC("TVN_") + mzComStringC::number(unsigned(n)) + "_" + mzComStringC::number(unsigned(seconds));
}

uint32_t computeCrc32(const void* bytes, unsigned length) {
    // Empty or null input returns 0 without calling metaCrc32.
    if (length == 0 || !bytes) return 0;
    return metaCrc32(bytes, length);
}
