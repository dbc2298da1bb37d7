// The selection workflow class: method table, registrar and converter.
#include "cadSelectionWorkflow.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Registers the workflow class with the module when it is built at load time.
proxyAutoRegisterT<cadSelectionWorkflowC> registerCadSelectionWorkflow;

}  // namespace

const proxyClassInfoS& cadSelectionWorkflowC::classInfo() {
    // The count 3 matches EvaluateNextWorkflowItem's query, text and value.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&cadSelectionWorkflowC::EvaluateNextWorkflowItem>("EvaluateNextWorkflowItem", 3),
        familyTableEnd,
    };
    // Made once on the first call; the reference stays valid for the life of the program.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionWorkflowC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionWorkflowC> proxyFromDispatch<cadSelectionWorkflowC>(const mzIDispatchC& dispatch) {
    // The wrapper forwards EvaluateNextWorkflowItem to the script object under the same name.
    return nativeOrWrap<cadSelectionWorkflowC, cadSelectionWorkflowVBST<cadSelectionWorkflowC>>(dispatch);
}

}  // namespace TeskCadProxies
