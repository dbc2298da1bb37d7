/*
 * Implements extended attributes: named entries of string, number or variable kind held in an
 * attribute list, per-language lists kept in a language map, and parsing of identifier texts. A
 * lookup by language tries the requested language first. With fallback, it then tries the
 * "default" language and finally the owner's plain attribute list, which is created when missing.
 * addVariables reads the {name=value} pairs that follow an identifier text's leading section and
 * adds each as a variable attribute. identMValue reads the {M=...} entry from inside that leading
 * section.
 */
#include "mExtAttr.h"

#include <string>

#include "metaNumberText.h"
#include "metaViewRegistry.h"
#include "recordAccess.h"

// The three kinds are registered in the table of the view classes
// (metaViewClasses.cpp).
namespace {

// The language key that fallback lookups use when the requested language has no list or no match.
const mzComStringC& defaultLanguage() {
    static const mzComStringC text("default");
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Attributes

mzComStringC mExtAttrBaseC::getValueText() const {
    // Forwards to the getValueText of the attribute's concrete kind; the empty string is the
    // default handed to the forwarding helper.
    return metaForwardToPrototype<mExtAttrBaseC>(this, mzComStringC(),
                                                 [](mExtAttrBaseC* kind) { return kind->getValueText(); });
}

mzComStringC mExtAttrBaseC::getName() const { return getTypedProperty<metaObjStrC>(writable(*this), "NAME"); }
void mExtAttrBaseC::setName(const mzComStringC& name) { setTypedProperty<metaObjStrC>(*this, "NAME", name); }
void mExtAttrBaseC::setValue(const mzComStringC& value) { setTypedProperty<metaObjStrC>(*this, "VALUE", value); }

mzComStringC mExtAttrStrC::getValue() const { return getTypedProperty<metaObjStrC>(writable(*this), "VALUE"); }
mzComStringC mExtAttrStrC::getValueText() const { return getValue(); }

double mExtAttrValC::getValue(int* found) const {
    return getTypedProperty<metaObjDoubleC>(writable(*this), "VALUE", found);
}
// The number is written in 'g' form with 14 significant digits.
mzComStringC mExtAttrValC::getValueText() const { return doubleToString(getValue(), 'g', 14); }

mzComStringC mExtAttrVarC::getValue() const { return getTypedProperty<metaObjStrC>(writable(*this), "VALUE"); }
mzComStringC mExtAttrVarC::getValueText() const { return getValue(); }

// ---------------------------------------------------------------------------
// The attribute list

mExtAttrBaseC mExtAttrListC::findAttribute(const mzComStringC& name) const {
    // Reading NAME may add children below the list's children; a fixed
    // enumerator does not start over for that.
    metaObjEnumC children(getChildEnum(), true);
    for (bool valid = children.isValid(); valid; valid = children.next()) {
        mExtAttrBaseC attribute(children.getCurrent(), 0);
        // The first attribute whose NAME compares equal wins; later duplicates are never reached.
        if (attribute.getName().compare(name, 0) == 0) return attribute;
    }
    return mExtAttrBaseC();
}

metaTreePtrT mExtAttrListC::appendAttribute(const mzComStringC& key) { return appendNewChild(key); }

void mExtAttrListC::addVariables(const mzComStringC& identText) {
    // Pairs inside the leading section, such as its {M=...} entry, are skipped.
    int lead = identLeadingSectionLength(identText);
    std::wstring rest = identText.mid(lead).toStdWString();

    // A state machine: outside waits for '{', inName collects up to '=', and inValue collects up
    // to an unescaped '}'. For "{A=1}{B=x\}y}" it adds A with "1" and B with "x\}y"; the backslash
    // stays in the value. A pair still open at the end of the text adds nothing.
    enum { outside, inName, inValue } state = outside;
    std::wstring name, value;
    bool escaped = false;
    for (wchar_t c : rest) {
        switch (state) {
            case outside:
                if (c == L'{') {
                    name.clear();
                    state = inName;
                }
                break;
            case inName:
                if (c == L'=') {
                    value.clear();
                    escaped = false;
                    state = inValue;
                } else {
                    name += c;
                }
                break;
            case inValue:
                if (c == L'}') {
                    if (!escaped) {
                        mzComStringC varName(name.c_str(), int(name.size()));
                        // An existing attribute with that name keeps its value; the new pair is
                        // dropped, not merged.
                        if (!findAttribute(varName).isValid()) {
                            mExtAttrVarC variable(appendAttribute(mExtAttrVarC::typeKey()), 0);
                            variable.setName(varName);
                            variable.setValue(mzComStringC(value.c_str(), int(value.size())));
                        }
                        state = outside;
                        break;
                    }
                    // A '}' after a backslash is kept as text and clears the escape, so the next
                    // '}' closes the pair.
                    value += c;
                    escaped = false;
                } else {
                    value += c;
                    escaped = c == L'\\';
                }
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Language lists

mExtAttrLanguageIdentC mExtAttrLanguageIdentC::create(int owned) {
    return mExtAttrLanguageIdentC(metaTreeNewKeyNode(typeKey()), owned);
}

mExtAttrListC getExtAttrList(metaObjectC& owner) {
    return mExtAttrListC(owner.getOrCreateChild(mExtAttrListC::typeKey()), 0);
}

mExtAttrLanguageListC getExtAttrLanguageList(metaObjectC& owner) {
    return mExtAttrLanguageListC(owner.getOrCreateChild(mExtAttrLanguageListC::typeKey()), 0);
}

mExtAttrListC getExtAttrListFor(metaObjectC& owner, const mzComStringC& language, int fallback) {
    mExtAttrLanguageListC languages = getExtAttrLanguageList(owner);
    mExtAttrLanguagePairC pair = languages.findPair(language);
    // If the requested language has an entry, its list is returned even when it is empty.
    if (pair.isValid()) return pair.getValue();
    if (!fallback) return mExtAttrListC();
    mExtAttrLanguagePairC fallbackPair = languages.findPair(defaultLanguage());
    if (fallbackPair.isValid()) return fallbackPair.getValue();
    // Without a default-language entry, the owner's plain list is returned, created when missing.
    return getExtAttrList(owner);
}

mExtAttrBaseC findExtAttr(metaObjectC& owner, const mzComStringC& language, const mzComStringC& name, int fallback) {
    mExtAttrLanguageListC languages = getExtAttrLanguageList(owner);
    mExtAttrLanguagePairC pair = languages.findPair(language);
    if (pair.isValid()) {
        // A language list that exists but lacks the name does not end the search; the lookup goes
        // on to the fallbacks.
        mExtAttrBaseC found = pair.getValue().findAttribute(name);
        if (found.isValid()) return found;
    }
    if (!fallback) return mExtAttrBaseC();
    mExtAttrLanguagePairC fallbackPair = languages.findPair(defaultLanguage());
    if (fallbackPair.isValid()) {
        mExtAttrBaseC found = fallbackPair.getValue().findAttribute(name);
        if (found.isValid()) return found;
    }
    return getExtAttrList(owner).findAttribute(name);
}

// ---------------------------------------------------------------------------
// Identifier texts

int identLeadingSectionLength(const mzComStringC& text) {
    // The section ends at the first "}," or "\"," and its three-digit length field. For
    // "{A=1},005hello{M=x}": "}," is at 4, the digits are "005", and the end is 4+5+5=14, so the
    // section is "{A=1},005hello". Digits "000" end the section right after the field; other
    // digits for which toInt gives 0 end it one character after the comma.
    int brace = text.indexOf(mzComStringC("},"), 0, 1);
    int quote = text.indexOf(mzComStringC("\","), 0, 1);
    // Text with neither marker has an empty leading section.
    if (brace < 0 && quote < 0) return 0;
    int length = text.length();
    if (brace < 0) brace = length;
    if (quote < 0) quote = length;
    int p = brace < quote ? brace : quote;
    mzComStringC digits = text.mid(p + 2, 3);
    int n = digits.toInt();
    int end = n != 0 ? p + 5 + n : (digits == mzComStringC("000") ? p + 5 : p + 3);
    // A length field that promises more than the text holds ends the
    // section at the end of the text.
    if (end > length) end = length;
    if (end < 0) end = 0;
    return end;
}

mzComStringC identMValue(const mzComStringC& text) {
    mzComStringC head = text.left(identLeadingSectionLength(text));
    // For "{M=abc}{X=1},000" the section is all 16 characters, so "abc" is returned. A missing
    // "{M=" or closing brace gives the empty string.
    int start = head.indexOf(mzComStringC("{M="), 0, 1);
    if (start < 0) return mzComStringC();
    mzComStringC after = head.mid(start + 3);
    int end = after.indexOf(mzComStringC("}"), 0, 1);
    if (end < 0) return mzComStringC();
    return after.left(end);
}
