// The static records of a scripting class: its class-info record and the
// entries of its method table. One record per class, static data that lives
// as long as the module; a thread-safe static getter per class fills the
// base list and the method table on first use:
//
//   const proxyClassInfoS& myClassC::classInfo() {
//       static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
//       static const proxyMethodEntryS methods[] = {
//           {"GetName", proxyKindCall, 0, &stubGetName},
//           {nullptr, 0, 0, nullptr},
//       };
//       static const proxyClassInfoS info = {"myClassC", &castToMyClass, bases, methods, nullptr, 0, nullptr};
//       return info;
//   }
#pragma once

#include <cstdint>
#include <typeinfo>

class proxyObjectC;
class proxyAutoParaListC;
class proxyAutoTypeCastC;

// The type list of a call stub: a null-terminated array of type identities,
// first the pointer type of the result, then the pointer type of each
// parameter in order. A static of the stub, valid for the module's life.
typedef const std::type_info* const* proxyTypeListT;

// A call stub. target is what the record's cast function made of the object,
// or null: then the stub only stores its type list (describe mode).
// Otherwise it takes its arguments with arguments.arg(i), converts them
// strictly (conversionAllowed false) or converting, calls the method and
// stores the result into result. A conversion that fails throws
// proxyAutoTypeCastExceptionC; a failing method throws
// proxyExecuteExceptionC or passes a component exception on.
typedef void (*proxyStubF)(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result,
                           proxyTypeListT& types, bool conversionAllowed);

// Turns the dispatcher's object pointer into the pointer the class's stubs
// expect.
typedef void* (*proxyCastF)(proxyObjectC* object);

// Makes a new object of the class (count 0).
typedef proxyObjectC* (*proxyCreateF)();

// Bits of a method entry's kind. The low three match the call kinds of
// invokeByName.
enum proxyMethodKindE : int {
    proxyKindCall = 0x1,        // method call
    proxyKindGet = 0x2,         // property get
    proxyKindPut = 0x4,         // property put
    proxyKindAsync = 0x4000,    // may run asynchronously when marshalled
    proxyKindThreadSafe = 0x8000,  // may run in any thread
};

// Bits of a class-info record's flags.
enum proxyClassFlagE : int {
    proxyClassShared = 0x1,  // creation by name hands out one shared instance
};

// One entry of a method table. A table ends with an entry whose name and
// stub are null. Overloads share a name; the table order decides which of
// several matching entries is tried first.
struct proxyMethodEntryS {
    const char* name;
    int kind;   // proxyMethodKindE bits
    int argc;   // -1 accepts any number of arguments
    proxyStubF stub;
};

// The class-info record of a scripting class. The last three fields are read
// only by the proxy factory.
struct proxyClassInfoS {
    const char* className;
    proxyCastF cast;
    const proxyClassInfoS* const* bases;  // null-terminated; null when there are none
    const proxyMethodEntryS* methods;
    const char* creatableName;            // null when not creatable by name
    int flags;                            // proxyClassFlagE bits
    proxyCreateF create;                  // null when none
};

static_assert(sizeof(void*) != 8 || sizeof(proxyMethodEntryS) == 24, "a method entry is 24 bytes");
static_assert(sizeof(void*) != 8 || sizeof(proxyClassInfoS) == 56, "the class-info record keeps its layout");
