// A stand-in of the catalog's place-manager dialog for the tests of the
// placement model: the dialog's command manager hands out a fresh command
// object for every name; the commands keep the dialog's state (its
// configuration, the registered strategies in order, the locked and open
// flags, the reported successes, the placed document and target assembly
// a test describes) and journal every command with its parameters in the
// order set, its Execute and the results read. Tests script single answers
// (a result of a command, the reply of Execute). Like the catalog's dialog
// it calls the registered strategies' script methods and "OnDialogClosed"
// on its callback by name.
//
// The scripting root for InternalInitialize (root()) is the scripting
// root's wrapper over an object answering "GetCommandManager" with the
// dialog's command manager and "GetOptionManager" with an option manager
// whose "GetStringOption" (section, key) answers the options the test set
// (an empty text for a missing one).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cadProxies.h"
#include "scriptObjects.h"

namespace placementtest {

using proxiestest::describe;

// An object called by name whose answers come from a function.
class byNameObjectC : public defMZCOMWrapperNewT<byNameObjectC, mzIDispatch> {
public:
    typedef std::function<unsigned(const std::string& name, const mzComVariantArrayC& arguments,
                                   mzComVariantC& result, mzComPtrT<mzIException>& exception)>
        handlerT;

    static mzComPtrT<mzIDispatch> make(handlerT handler) {
        auto* object = new byNameObjectC;
        object->handler_ = std::move(handler);
        return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(object));
    }
    unsigned invokeByName(const mzComStringC& name, unsigned, const mzComVariantArrayC& arguments,
                          mzComVariantC& result, mzComPtrT<mzIException>& exception) override {
        return handler_(name.toStdString(), arguments, result, exception);
    }

private:
    friend class defMZCOMWrapperNewT<byNameObjectC, mzIDispatch>;
    byNameObjectC() = default;
    ~byNameObjectC() override = default;
    handlerT handler_;
};

inline unsigned raiseFrom(mzComPtrT<mzIException>& exception, const char* source, const std::string& description) {
    exception = mzComPtrT<mzIException>(static_cast<mzIException*>(
        new mzComExceptionC(1, mzComStringC(source), mzComStringC(description.c_str()))));
    return 1;
}

// The object an object value holds, by identity; null for none.
inline mzIUnknown* heldObject(const mzComVariantC& value) { return proxiestest::identityOf(value); }

// A placement as the dialog hands it to a strategy's "Execute": its type,
// its parameters by name ("GetParameterByName" answers an object whose
// "GetValue" gives the value; a name not in the map is a parameter the
// placement does not have) and its component path.
struct placementS {
    std::string type;
    std::map<std::string, mzComVariantC> parameters;
    std::vector<int> componentPath;
};

mzComPtrT<mzIDispatch> makePlacement(const placementS& placement);

class placeDialogC {
public:
    placeDialogC() : state_(std::make_shared<stateS>()) {
        std::shared_ptr<stateS> state = state_;
        commandManager_ = byNameObjectC::make([state](const std::string& name, const mzComVariantArrayC& arguments,
                                                      mzComVariantC& result, mzComPtrT<mzIException>& exception) {
            if (name != "GetCommand" || arguments.size() != 2) return raiseFrom(exception, "dialog", "no " + name);
            mzComStringC command;
            arguments[1].getString(&command);
            const std::string commandName = command.toStdString();
            if (state->refused.count(commandName)) {
                result = mzComVariantC();
                return 0u;
            }
            ++state->commandsMade;
            result = mzComVariantC(newCommand(state, commandName));
            return 0u;
        });
        optionManager_ = byNameObjectC::make([state](const std::string& name, const mzComVariantArrayC& arguments,
                                                     mzComVariantC& result, mzComPtrT<mzIException>& exception) {
            if (name != "GetStringOption") return raiseFrom(exception, "options", "no " + name);
            mzComStringC section, key;
            arguments[0].getString(&section);
            arguments[1].getString(&key);
            auto found = state->options.find(section.toStdString() + "/" + key.toStdString());
            result = mzComVariantC(mzComStringC(found == state->options.end() ? "" : found->second.c_str()));
            return 0u;
        });
        mzComPtrT<mzIDispatch> manager = commandManager_, options = optionManager_;
        rootObject_ = byNameObjectC::make([manager, options](const std::string& name, const mzComVariantArrayC&,
                                                             mzComVariantC& result, mzComPtrT<mzIException>& exception) {
            if (name == "GetCommandManager") {
                result = mzComVariantC(manager);
                return 0u;
            }
            if (name == "GetOptionManager") {
                result = mzComVariantC(options);
                return 0u;
            }
            return raiseFrom(exception, "root", "no " + name);
        });
    }

    // The scripting root to hand to InternalInitialize.
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> root() {
        return ProxyPtrT<TeskCadProxies::cadScriptingRootC>(
            new TeskCadProxies::cadScriptingRootVBST<>(mzIDispatchC(rootObject_)));
    }
    mzIUnknown* rootIdentity() const { return proxiestest::identityOf(rootObject_.get()); }

    // Section "Placement" and the key answer the value from now on.
    void setOption(const std::string& key, const std::string& value) { state_->options["Placement/" + key] = value; }
    // The result of the command answers the value from now on (in place of
    // what the dialog's state gives).
    void answer(const std::string& command, const std::string& result, const mzComVariantC& value) {
        state_->answers[command + "/" + result] = value;
    }
    // The command's "Execute" answers the value from now on (1 otherwise).
    void executeAnswers(const std::string& command, const mzComVariantC& value) { state_->executeReplies[command] = value; }
    // The command manager hands out no command for the name.
    void refuseCommand(const std::string& command) { state_->refused[command] = true; }
    // "Execute" of the command fails with the exception (source "dialog").
    void failExecute(const std::string& command, const std::string& description) {
        state_->failures[command] = description;
    }
    // The placed document's and the target assembly's results.
    void setPlaced(const std::string& result, const mzComVariantC& value) { state_->placed[result] = value; }
    void setTarget(const std::string& result, const mzComVariantC& value) { state_->target[result] = value; }
    void setOpen(bool open) { state_->open = open; }

    // The journal: "command <name> #<n>", "set <name>=<value>",
    // "execute", "get <name>", each command numbered in the order made.
    std::vector<std::string> journal() const { return state_->journal; }
    void clearJournal() { state_->journal.clear(); }
    // Only the command lines of the journal, as "<name>".
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const std::string& line : state_->journal)
            if (line.rfind("command ", 0) == 0) out.push_back(line.substr(8, line.find(" #") - 8));
        return out;
    }
    int commandsMade() const { return state_->commandsMade; }
    // The texts last set for a parameter, wide: one for a text, one per
    // element for a list (an element that is no text gives an empty one).
    std::vector<std::wstring> texts(const std::string& parameter) const {
        auto found = state_->texts.find(parameter);
        return found == state_->texts.end() ? std::vector<std::wstring>() : found->second;
    }

    // The dialog's state.
    const std::map<std::string, mzComVariantC>& configuration() const { return state_->configuration; }
    std::vector<mzIUnknown*> strategies() const {
        std::vector<mzIUnknown*> out;
        for (const auto& s : state_->strategies) out.push_back(proxiestest::identityOf(s.get()));
        return out;
    }
    bool locked() const { return state_->locked; }
    bool open() const { return state_->open; }
    const std::vector<int>& successes() const { return state_->successes; }

    // What the catalog's dialog does with the registered strategies and
    // its callback: a call by name with the arguments.
    proxiestest::byNameS callStrategy(int index, const char* method, const mzComVariantArrayC& arguments = {}) {
        return proxiestest::callByName(state_->strategies.at(size_t(index)).get(), method, arguments);
    }
    // The dialog runs the placement with the registered strategy: "Execute"
    // by name with the placement (the result is the error text).
    proxiestest::byNameS execute(int index, const placementS& placement) {
        return callStrategy(index, "Execute", proxiestest::listOf({mzComVariantC(makePlacement(placement))}));
    }
    // The user's answer to the question whether a pattern is to be filled
    // ("Yes", "No" or "Abort").
    void answerFillPatterns(const char* option) { answer("DisplayChoiceDialog2", "Option", mzComVariantC(option)); }
    // The user closes the dialog: "OnDialogClosed" on the callback.
    proxiestest::byNameS close() {
        state_->open = false;
        mzComPtrT<mzIUnknown> callback;
        auto found = state_->configuration.find("Callback");
        proxiestest::byNameS call;
        if (found == state_->configuration.end() || found->second.getObject(&callback) != 0 || !callback) return call;
        mzComPtrT<mzIDispatch> dispatch;
        dispatch.queryAssign(callback);
        return proxiestest::callByName(dispatch.get(), "OnDialogClosed");
    }

private:
    struct stateS {
        std::vector<std::string> journal;
        std::map<std::string, std::vector<std::wstring>> texts;
        std::map<std::string, std::string> options;
        std::map<std::string, mzComVariantC> answers, executeReplies, placed, target, configuration;
        std::map<std::string, bool> refused;
        std::map<std::string, std::string> failures;
        std::vector<mzComPtrT<mzIDispatch>> strategies;
        std::vector<int> successes;
        bool locked = false, open = true;
        int commandsMade = 0;
    };

    // One command: its parameters and results, and what Execute does with
    // the dialog's state.
    static mzComPtrT<mzIDispatch> newCommand(const std::shared_ptr<stateS>& state, const std::string& command) {
        state->journal.push_back("command " + command + " #" + std::to_string(state->commandsMade));
        auto parameters = std::make_shared<std::map<std::string, mzComVariantC>>();
        auto results = std::make_shared<std::map<std::string, mzComVariantC>>();
        return byNameObjectC::make([state, command, parameters, results](
                                       const std::string& name, const mzComVariantArrayC& arguments,
                                       mzComVariantC& result, mzComPtrT<mzIException>& exception) -> unsigned {
            mzComStringC key;
            if (arguments.size() > 0) arguments[0].getString(&key);
            if (name == "SetParameter") {
                state->journal.push_back("set " + key.toStdString() + "=" + describe(arguments[1]));
                (*parameters)[key.toStdString()] = arguments[1];
                std::vector<std::wstring>& texts = state->texts[key.toStdString()];
                texts.clear();
                mzComStringC text;
                mzComVariantArrayC list;
                if (arguments[1].getString(&text) == 0) {
                    texts.push_back(text.toStdWString());
                } else if (arguments[1].getArray(&list) == 0) {
                    for (int i = 0; i < list.size(); ++i) {
                        mzComStringC element;
                        list[i].getString(&element);
                        texts.push_back(element.toStdWString());
                    }
                }
                result = mzComVariantC(0);
                return 0;
            }
            if (name == "ClearResults") {
                results->clear();
                result = mzComVariantC(0);
                return 0;
            }
            if (name == "ClearParameters") {
                parameters->clear();
                result = mzComVariantC(0);
                return 0;
            }
            if (name == "GetResult") {
                state->journal.push_back("get " + key.toStdString());
                auto scripted = state->answers.find(command + "/" + key.toStdString());
                if (scripted != state->answers.end()) {
                    result = scripted->second;
                    return 0;
                }
                auto found = results->find(key.toStdString());
                result = found == results->end() ? mzComVariantC() : found->second;
                return 0;
            }
            if (name == "Execute") {
                state->journal.push_back("execute");
                auto failure = state->failures.find(command);
                if (failure != state->failures.end()) return raiseFrom(exception, "dialog", failure->second);
                run(*state, command, *parameters, *results);
                auto reply = state->executeReplies.find(command);
                result = reply == state->executeReplies.end() ? mzComVariantC(1) : reply->second;
                return 0;
            }
            return raiseFrom(exception, "command", "no " + name);
        });
    }

    static void run(stateS& state, const std::string& command, std::map<std::string, mzComVariantC>& parameters,
                    std::map<std::string, mzComVariantC>& results) {
        auto strategyOf = [&]() {
            mzComPtrT<mzIUnknown> object;
            mzComPtrT<mzIDispatch> dispatch;
            if (parameters["Strategy"].getObject(&object) == 0 && object) dispatch.queryAssign(object);
            return dispatch;
        };
        if (command == "ConfigurePlaceManagerDialog") {
            state.configuration = parameters;
        } else if (command == "RegisterPlacementStrategy") {
            state.strategies.push_back(strategyOf());
        } else if (command == "UnregisterPlacementStrategy") {
            mzIUnknown* gone = proxiestest::identityOf(strategyOf().get());
            for (auto it = state.strategies.begin(); it != state.strategies.end(); ++it)
                if (proxiestest::identityOf(it->get()) == gone) {
                    state.strategies.erase(it);
                    break;
                }
        } else if (command == "GetCountPlacementStrategies") {
            results["Count"] = mzComVariantC(int(state.strategies.size()));
        } else if (command == "GetPlacementStrategyByIndex") {
            int index = -1;
            parameters["Index"].getInt(&index);
            if (index >= 0 && size_t(index) < state.strategies.size())
                results["Strategy"] = mzComVariantC(state.strategies[size_t(index)]);
        } else if (command == "ClosePlaceManagerDialog") {
            state.open = false;
        } else if (command == "LockPlaceManagerDialog") {
            state.locked = true;
        } else if (command == "UnlockPlaceManagerDialog") {
            state.locked = false;
        } else if (command == "NotifyPlacementFinished") {
            int success = 0;
            parameters["Success"].getInt(&success);
            state.successes.push_back(success);
        } else if (command == "GetPlaceManagerState") {
            results["IsOpen"] = mzComVariantC(state.open ? 1 : 0);
            results["IsLocked"] = mzComVariantC(state.locked ? 1 : 0);
        } else if (command == "GetPlaceManagerPlacedDocument") {
            results = state.placed;
        } else if (command == "GetPlaceManagerTargetAssembly") {
            results = state.target;
        }
    }

    std::shared_ptr<stateS> state_;
    mzComPtrT<mzIDispatch> commandManager_, optionManager_, rootObject_;
};

// --- A placement of the dialog -------------------------------------------------------------

// A placement as the dialog hands it to a strategy: its type, its
// parameters by name (each an object answering "GetName" and "GetValue")
// and its component path ("GetCountComponentPathEntries",
// "GetComponentPathEntry"). A parameter it does not hold is answered with
// the empty value, as the catalog's placement answers. Every call is
// journaled as "<method>" or "<method>(<first argument>)".
class placementStandInC {
public:
    placementStandInC() : state_(std::make_shared<stateS>()) {}

    placementStandInC& type(const std::string& type) {
        state_->type = type;
        return *this;
    }
    placementStandInC& parameter(const std::string& name, const mzComVariantC& value) {
        state_->parameters[name] = value;
        return *this;
    }
    placementStandInC& path(std::vector<int> entries) {
        state_->path = std::move(entries);
        return *this;
    }
    // The catalog's placement object, to wrap in a cadPlacementC.
    mzComPtrT<mzIDispatch> object() const {
        std::shared_ptr<stateS> state = state_;
        return byNameObjectC::make([state](const std::string& name, const mzComVariantArrayC& arguments,
                                           mzComVariantC& result, mzComPtrT<mzIException>& exception) -> unsigned {
            state->calls.push_back(arguments.size() ? name + "(" + describe(arguments[0]) + ")" : name);
            if (name == "GetType") {
                result = mzComVariantC(mzComStringC(state->type.c_str()));
                return 0;
            }
            if (name == "GetParameterByName" && arguments.size() == 1) {
                mzComStringC wanted;
                arguments[0].getString(&wanted);
                auto found = state->parameters.find(wanted.toStdString());
                result = found == state->parameters.end() ? mzComVariantC()
                                                          : mzComVariantC(parameterObject(found->first, found->second));
                return 0;
            }
            if (name == "GetCountComponentPathEntries") {
                result = mzComVariantC(int(state->path.size()));
                return 0;
            }
            if (name == "GetComponentPathEntry" && arguments.size() == 1) {
                int index = -1;
                arguments[0].getInt(&index);
                if (index < 0 || size_t(index) >= state->path.size()) return raiseFrom(exception, "placement", "no entry");
                result = mzComVariantC(state->path[size_t(index)]);
                return 0;
            }
            return raiseFrom(exception, "placement", "no " + name);
        });
    }
    std::vector<std::string> calls() const { return state_->calls; }

private:
    struct stateS {
        std::string type;
        std::map<std::string, mzComVariantC> parameters;
        std::vector<int> path;
        std::vector<std::string> calls;
    };
    static mzComPtrT<mzIDispatch> parameterObject(const std::string& name, const mzComVariantC& value) {
        return byNameObjectC::make([name, value](const std::string& method, const mzComVariantArrayC&,
                                                 mzComVariantC& result, mzComPtrT<mzIException>& exception) -> unsigned {
            if (method == "GetName") {
                result = mzComVariantC(mzComStringC(name.c_str()));
                return 0;
            }
            if (method == "GetValue") {
                result = value;
                return 0;
            }
            return raiseFrom(exception, "parameter", "no " + method);
        });
    }
    std::shared_ptr<stateS> state_;
};

inline mzComPtrT<mzIDispatch> makePlacement(const placementS& placement) {
    placementStandInC standIn;
    standIn.type(placement.type).path(placement.componentPath);
    for (const auto& [name, value] : placement.parameters) standIn.parameter(name, value);
    return standIn.object();
}

}  // namespace placementtest
