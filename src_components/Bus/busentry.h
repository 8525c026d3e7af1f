// A module's bus entry as one table of "message -> member":
//
//   BusObject<CStoreModule>::Bind(module.get());
//   const BusRoute kRoutes[] = {
//       BusOn<PM_HOST_INIT, &CStoreModule::OnHostInit>(),
//       BusOn<PM_TABLE_MAINTAIN, &CStoreModule::OnTableMaintain>(),
//   };
//   BusRegisterAll(busRegister, BusModuleSelf(), kRoutes);
//
// The handler the bus calls is generated per row: it reads a and b as the
// types of the message's row and calls the member on the object bound for its
// class (or a free function directly). A member takes both arguments, only a,
// only b, or none; one taking a single argument of a message whose a and b are
// of one type is refused, since it could mean either. Pointer arguments must
// match the row (a member may add const to the pointee); an intptr_t argument
// may be taken as any integer type, or as bool meaning "non-zero".
//
// Everything here is hidden: each module keeps its own objects and handlers
// even where two modules name the same class or member.
#pragma once

#include "bus.h"

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

#define Q8_BUS_HIDDEN __attribute__((visibility("hidden")))

// The one object of a class that a module's handlers call; bound once in
// PluginInterface, before the first registration.
template <typename T>
struct Q8_BUS_HIDDEN BusObject {
    static inline T *object = nullptr;
    static void Bind(T *instance) { object = instance; }
};

namespace BusEntryDetail {

template <typename F>
struct Callable;

template <typename C, typename... P>
struct Callable<void (C::*)(P...)> {
    using Class = C;
    using Params = std::tuple<P...>;
    static constexpr std::size_t kArity = sizeof...(P);
};
template <typename C, typename... P>
struct Callable<void (C::*)(P...) noexcept> : Callable<void (C::*)(P...)> {};
template <typename... P>
struct Callable<void (*)(P...)> {
    using Class = void;
    using Params = std::tuple<P...>;
    static constexpr std::size_t kArity = sizeof...(P);
};
template <typename... P>
struct Callable<void (*)(P...) noexcept> : Callable<void (*)(P...)> {};

template <typename F, typename = void>
struct IsCallable : std::false_type {};
template <typename F>
struct IsCallable<F, std::void_t<typename Callable<F>::Class>> : std::true_type {};

template <typename T>
struct AddPointeeConst {
    using type = T;
};
template <typename T>
struct AddPointeeConst<T *> {
    using type = const T *;
};

// Whether a member's parameter P may receive the row's type T.
template <typename P, typename T>
constexpr bool Takes()
{
    using Param = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<Param, T> || std::is_same_v<Param, typename AddPointeeConst<T>::type>)
        return true;
    else if constexpr (std::is_same_v<T, intptr_t>)
        return std::is_integral_v<Param>;
    else
        return false;
}

template <typename T>
T Read(intptr_t value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return BusArgs::FromArg<T>(value);
}

enum class Form { Refused, None, OnlyA, OnlyB, Both };

template <int Id, typename Params, std::size_t Arity = std::tuple_size_v<Params>>
struct FormOf {
    static constexpr Form kForm = Form::Refused;
};
template <int Id, typename Params>
struct FormOf<Id, Params, 0> {
    static constexpr Form kForm = Form::None;
};
template <int Id, typename Params>
struct FormOf<Id, Params, 1> {
    using A = typename BusMessage<Id>::A;
    using B = typename BusMessage<Id>::B;
    using P = std::tuple_element_t<0, Params>;
    static constexpr Form kForm = std::is_same_v<A, B> ? Form::Refused
                                  : Takes<P, A>()       ? Form::OnlyA
                                  : Takes<P, B>()       ? Form::OnlyB
                                                        : Form::Refused;
};
template <int Id, typename Params>
struct FormOf<Id, Params, 2> {
    static constexpr Form kForm =
        Takes<std::tuple_element_t<0, Params>, typename BusMessage<Id>::A>()
                && Takes<std::tuple_element_t<1, Params>, typename BusMessage<Id>::B>()
            ? Form::Both
            : Form::Refused;
};

template <int Id, auto Handler>
constexpr Form HandlerForm()
{
    if constexpr (!IsCallable<decltype(Handler)>::value)
        return Form::Refused;
    else
        return FormOf<Id, typename Callable<decltype(Handler)>::Params>::kForm;
}

template <auto Handler, typename... Args>
void Call(Args... args)
{
    using Traits = Callable<decltype(Handler)>;
    if constexpr (std::is_void_v<typename Traits::Class>)
        Handler(args...);
    else
        (BusObject<typename Traits::Class>::object->*Handler)(args...);
}

} // namespace BusEntryDetail

// True when Handler (a member function or a free function returning void) can
// serve message Id as the rules above say.
template <int Id, auto Handler>
inline constexpr bool IsBusHandlerFor = BusEntryDetail::HandlerForm<Id, Handler>() != BusEntryDetail::Form::Refused;

// The plain handler the bus calls for one row.
template <int Id, auto Handler>
Q8_BUS_HIDDEN void BusTrampoline(intptr_t a, intptr_t b)
{
    using namespace BusEntryDetail;
    using Params = typename Callable<decltype(Handler)>::Params;
    constexpr Form form = HandlerForm<Id, Handler>();
    if constexpr (form == Form::None) {
        Call<Handler>();
    } else if constexpr (form == Form::OnlyA) {
        Call<Handler>(Read<std::remove_cvref_t<std::tuple_element_t<0, Params>>>(a));
    } else if constexpr (form == Form::OnlyB) {
        Call<Handler>(Read<std::remove_cvref_t<std::tuple_element_t<0, Params>>>(b));
    } else {
        Call<Handler>(Read<std::remove_cvref_t<std::tuple_element_t<0, Params>>>(a),
                      Read<std::remove_cvref_t<std::tuple_element_t<1, Params>>>(b));
    }
}

struct BusRoute {
    int id;
    PFN_BUS_HANDLER handler;
};

template <int Id, auto Handler>
constexpr BusRoute BusOn()
{
    static_assert(IsBusHandlerFor<Id, Handler>,
                  "the handler's arguments differ from the message's row in bus.h "
                  "(or it takes one argument of a message whose a and b are of one type)");
    return {Id, &BusTrampoline<Id, Handler>};
}

// For a message a module takes and does nothing with (yet).
Q8_BUS_HIDDEN inline void BusIgnored() {}

// This module's own handle: the address is of a hidden function, so it lies
// in the module that includes this header.
Q8_BUS_HIDDEN inline void BusModuleAnchor() {}
Q8_BUS_HIDDEN inline MODULE_HANDLE BusModuleSelf()
{
    return ModuleHandleOf(reinterpret_cast<const void *>(&BusModuleAnchor));
}

// Registers the rows in their order.
template <std::size_t N>
void BusRegisterAll(PFN_BUS_REGISTER busRegister, MODULE_HANDLE self, const BusRoute (&routes)[N])
{
    for (const BusRoute &route : routes)
        busRegister(route.id, self, route.handler);
}

// The usual entry: the module object made on the first call from the bus and
// this module's handle, bound, and the rows registered.
template <typename Module, std::size_t N>
void BusServe(std::unique_ptr<Module> &module, PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend,
              const BusRoute (&routes)[N])
{
    MODULE_HANDLE self = BusModuleSelf();
    if (!module)
        module = std::make_unique<Module>(busSend, self);
    BusObject<Module>::Bind(module.get());
    BusRegisterAll(busRegister, self, routes);
}
