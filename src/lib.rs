//! Safe pin projection for structs and enums.
//!
//! A value behind `Pin<&mut T>` promises not to move again. Code that holds
//! such a pinned reference often needs to reach a field: some fields, such as
//! a future being polled, must stay pinned themselves (`Pin<&mut Field>`),
//! while others are ordinary data that may be read and changed freely
//! (`&mut Field`). Splitting a pinned reference into those field references
//! is *pin projection*. Written by hand it needs `unsafe` code and rules that
//! are easy to break; this crate generates it.
//!
//! Mark a struct or enum with [`#[kelvane]`](kelvane) and the fields that stay
//! pinned with `#[pin]`. The attribute adds `project` and `project_ref`, and
//! on request `project_replace`, and enforces the three rules that make the
//! projection sound:
//!
//! - **`Unpin` only when the pinned fields are.** The type implements
//!   `Unpin` exactly when every `#[pin]` field's type does; unpinned fields
//!   never hold it back. An `Unpin` impl written by hand conflicts with the
//!   generated one, unless its where clause is one the crate can prove never
//!   holds (`impl<'a> Unpin for Foo<SelfRef> where &'a SelfRef: NoImpls {}`,
//!   with a local trait `NoImpls` that has no impls): such an impl compiles
//!   and never applies. [`UnsafeUnpin`] states other conditions under an
//!   `unsafe` contract, and `!Unpin` makes the type never `Unpin`.
//! - **No plain `Drop`.** `Drop::drop` takes `&mut self` and could move a
//!   pinned field, so an `impl Drop` for the type does not compile. A drop
//!   routine is written with [`#[pinned_drop]`](pinned_drop) instead, which
//!   receives `self: Pin<&mut Self>`; the type's `Drop` impl is then the
//!   generated one, which pins the value and calls the routine.
//! - **No packed layout.** The fields of a `#[repr(packed)]` type may be
//!   unaligned, and the compiler copies them out to use them instead of
//!   referencing them in place, so such types are rejected.
//!
//! The line for `Cargo.toml`:
//!
//! ```toml
//! [dependencies]
//! kelvane = "0.1"
//! ```
//!
//! kelvane brings no other dependency: its macro crate, `kelvane_internal`,
//! uses nothing but the compiler's `proc_macro`, so a crate that keeps `syn`
//! and its kin out of its build can use it, and `no_std` crates too. The
//! generated code names only `core` and allocates nothing, so a `#![no_std]`
//! crate declares its items as the examples here do, importing
//! `core::pin::Pin` where they import `std::pin::Pin`.
//!
//! A complete example: a future that counts how often it is polled, a
//! pinned inner future beside an unpinned counter.
//!
//! ```
//! use std::future::Future;
//! use std::pin::{pin, Pin};
//! use std::task::{Context, Poll, Waker};
//!
//! use kelvane::kelvane;
//!
//! #[kelvane]
//! struct Counted<F> {
//!     #[pin]
//!     inner: F,
//!     polls: u32,
//! }
//!
//! impl<F: Future> Future for Counted<F> {
//!     type Output = (F::Output, u32);
//!
//!     fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
//!         let this = self.project();
//!         *this.polls += 1;
//!         match this.inner.poll(cx) {
//!             Poll::Ready(output) => Poll::Ready((output, *this.polls)),
//!             Poll::Pending => Poll::Pending,
//!         }
//!     }
//! }
//!
//! /// Ready on its second poll.
//! struct YieldOnce(bool);
//!
//! impl Future for YieldOnce {
//!     type Output = &'static str;
//!
//!     fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<&'static str> {
//!         if self.0 {
//!             return Poll::Ready("done");
//!         }
//!         self.0 = true;
//!         cx.waker().wake_by_ref();
//!         Poll::Pending
//!     }
//! }
//!
//! let mut future = pin!(Counted { inner: YieldOnce(false), polls: 0 });
//! let mut cx = Context::from_waker(Waker::noop());
//! assert!(future.as_mut().poll(&mut cx).is_pending());
//! assert_eq!(future.as_mut().poll(&mut cx), Poll::Ready(("done", 2)));
//! ```
//!
//! # Arguments
//!
//! [`#[kelvane(...)]`](kelvane) takes these arguments, each documented with
//! an example on the attribute:
//!
//! | Argument | Effect |
//! |---|---|
//! | `project = Name` | names the type that `project` returns |
//! | `project_ref = Name` | names the type that `project_ref` returns |
//! | `project_replace` | adds `project_replace`, which swaps in a new value and returns the old unpinned fields |
//! | `project_replace = Name` | the same, naming the type it returns |
//! | `PinnedDrop` | the drop routine is a [`#[pinned_drop]`](pinned_drop) impl |
//! | `UnsafeUnpin` | `Unpin` exactly where a hand-written `unsafe impl` of [`UnsafeUnpin`] applies |
//! | `!Unpin` | never `Unpin` |
//! | `crate = path` | the generated code names this crate through `path`, for a renamed dependency or a re-export |
//!
//! The crate is `#![no_std]`, and the code it generates uses no allocation.
//!
//! # In the documentation of a projected type
//!
//! The page that rustdoc renders for a projected type shows the generated
//! impls under "Trait Implementations", each with a line on what it does. For
//! a `struct Timer<F>` with a pinned field of type `F`:
//!
//! | Declared | Shown |
//! |---|---|
//! | `#[kelvane]` | `impl<'pin, F> Unpin for Timer<F> where PinnedField<'pin, F, 0>: Unpin`, one bound per `#[pin]` field: `Unpin` exactly when every pinned field type is |
//! | `#[kelvane(UnsafeUnpin)]` | `impl<'pin, F> Unpin for Timer<F> where UnsafeUnpinImpl<'pin, Self>: Applies`: `Unpin` exactly where the `unsafe impl UnsafeUnpin` for `Timer` applies |
//! | `#[kelvane(!Unpin)]` | `impl<'pin, F> Unpin for Timer<F> where NeverUnpin<'pin>: Unpin`, which never applies |
//! | `#[kelvane(PinnedDrop)]` | `impl<F> Drop for Timer<F>`, which runs the `#[pinned_drop]` routine with the value pinned |
//!
//! The names in the bounds are hidden items of this crate, shown without a
//! link. Under "Auto Trait Implementations" rustdoc lists an `UnsafeUnpin` for
//! every type, bounded by the field types as `Send` is: that is the standard
//! library's `core::marker::UnsafeUnpin`, a nightly-only auto trait that tells
//! whether a type holds a `PhantomPinned` or `UnsafePinned` in place. It is
//! not this crate's [`UnsafeUnpin`] and says nothing about whether the type
//! is `Unpin`.
//!
//! # More on the attributes
//!
//! - [Using a projection](kelvane#using-a-projection): what `project`
//!   borrows, using `self` or a pinned field again, calling methods on the
//!   fields, and where the first `Pin<&mut Self>` comes from.
//! - [Shapes](kelvane#shapes): tuple structs, items without a `#[pin]`
//!   field, where clauses, const generics with defaults, `?Sized`
//!   parameters, a pinned `Option` or boxed future, `#[cfg]` on fields and
//!   variants, methods on a named projection, the attributes by path.
//! - [What the attribute rejects](kelvane#what-the-attribute-rejects) and
//!   [Common errors](kelvane#common-errors): each mistake with the compiler's
//!   message and the fix.
//! - [`#[pinned_drop]`](pinned_drop): the drop routine, its one method
//!   (`self` may be `mut`), and the impls it rejects.
#![no_std]
#![warn(missing_docs)]

use core::marker::{PhantomData, PhantomPinned};
use core::pin::Pin;

#[doc(inline)]
pub use kelvane_internal::{kelvane, pinned_drop};

mod template;

/// The README's examples, compiled as doctests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
struct ReadmeDoctests;

/// A trait for types that are `Unpin` under conditions their author states.
///
/// A type declared with `#[kelvane(UnsafeUnpin)]` is `Unpin` exactly where an
/// `unsafe impl UnsafeUnpin` for it applies, instead of where its pinned
/// fields are `Unpin`. For any other type an impl would decide nothing, so it
/// does not compile: the supertrait `HasUnsafeUnpinArgument` is implemented
/// only by the code that `#[kelvane(UnsafeUnpin)]` generates.
///
/// ```
/// use std::marker::PhantomPinned;
/// use std::pin::Pin;
///
/// use kelvane::{kelvane, UnsafeUnpin};
///
/// #[kelvane(UnsafeUnpin)]
/// struct Task<F, Tag> {
///     #[pin]
///     future: F,
///     tag: Tag,
/// }
///
/// // SAFETY: `Task` is `Unpin` only where its only pinned field is `Unpin`;
/// // `Tag` is never pinned.
/// unsafe impl<F: Unpin, Tag> UnsafeUnpin for Task<F, Tag> {}
///
/// let mut task = Task { future: (), tag: PhantomPinned };
/// let pinned: Pin<&mut Task<(), PhantomPinned>> = Pin::new(&mut task);
/// let _tag: &mut PhantomPinned = pinned.project().tag;
/// ```
///
/// # Safety
///
/// While the type is `Unpin`, a pinned value of it may be moved, and with it
/// every `#[pin]` field, although projection has handed out pinned
/// references to those fields. So an implementation must apply only where
/// that is sound: where the type of every `#[pin]` field is `Unpin`, or
/// where the implementor guarantees by other means that a field whose type
/// is `!Unpin` is never projected to a pinned reference.
///
/// Bounds on type parameters that no `#[pin]` field mentions may be left out,
/// as in the example; that freedom is what the trait is for.
pub unsafe trait UnsafeUnpin: HasUnsafeUnpinArgument {}

/// Implemented by the generated code of every `#[kelvane(UnsafeUnpin)]` type, and required of
/// every `UnsafeUnpin` impl, which would decide nothing for any other type.
///
/// # Safety
///
/// Only the generated code of a `#[kelvane(UnsafeUnpin)]` type implements it; an impl written by
/// hand would let an `UnsafeUnpin` impl compile that decides nothing.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}` has an `unsafe impl UnsafeUnpin` but is not declared `#[kelvane(UnsafeUnpin)]`",
    label = "this impl decides when `{Self}` is `Unpin` only for a type declared `#[kelvane(UnsafeUnpin)]`",
    note = "declare `{Self}` with `#[kelvane(UnsafeUnpin)]`, or remove this impl"
)]
pub unsafe trait HasUnsafeUnpinArgument {}

/// Stands for the user's `unsafe impl UnsafeUnpin for T` in the bound of the `Unpin` impl of a
/// `#[kelvane(UnsafeUnpin)]` type `T`: `UnsafeUnpinImpl<'a, T>: Applies` holds exactly when
/// `T: UnsafeUnpin` does.
///
/// Compiler errors name it, hence its name and its place outside `__private`; the rendered
/// `Unpin` impl of the type shows it too. Like [`PinnedField`], the type belongs to this crate, so the user's crate can
/// never prove the bound false and accept a conflicting hand-written `Unpin` impl; the lifetime
/// keeps the bound of a type without parameters from being judged where the impl is written.
#[doc(hidden)]
pub struct UnsafeUnpinImpl<'a, T: ?Sized>(PhantomData<&'a ()>, T);

/// Implemented for `UnsafeUnpinImpl<'_, T>` exactly when `T: UnsafeUnpin`: the bound of the
/// `Unpin` impl of a `#[kelvane(UnsafeUnpin)]` type.
///
/// It is not `Unpin` itself, so that the compiler's note on where the bound comes from, the
/// type's `#[kelvane(UnsafeUnpin)]`, is not folded into the `Unpin` requirement it stands for.
#[doc(hidden)]
pub trait Applies {}

impl<'a, T: ?Sized> Applies for UnsafeUnpinImpl<'a, T> where Self: AppliesTo<T> {}

/// Implemented for `UnsafeUnpinImpl<'_, T>` exactly when `T: UnsafeUnpin`.
///
/// It exists for its message: with its impl hidden from errors, an unmet `Unpin` of a
/// `#[kelvane(UnsafeUnpin)]` type is reported here, where the message can name `T`, rather than
/// as the plain `Unpin` failure of `T` or as an unmet bound of the user's impl.
///
/// # Safety
///
/// An impl makes `T` `Unpin` like an impl of `UnsafeUnpin` for `T`: the orphan rules would let a
/// user write one for `UnsafeUnpinImpl<'_, TheirType>`, so only the one impl below may exist.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{T}` is not `Unpin`: its `unsafe impl UnsafeUnpin` is missing or does not apply",
    label = "`{T}` is `Unpin` only where an `unsafe impl UnsafeUnpin for {T}` applies",
    note = "`#[kelvane(UnsafeUnpin)]` makes `{T}` `Unpin` exactly where its `unsafe impl kelvane::UnsafeUnpin` holds: write one, or check that its bounds are met here"
)]
pub unsafe trait AppliesTo<T: ?Sized> {}

// SAFETY: this is the one impl, and it holds exactly when `T: UnsafeUnpin`.
#[diagnostic::do_not_recommend]
unsafe impl<'a, T: ?Sized + UnsafeUnpin> AppliesTo<T> for UnsafeUnpinImpl<'a, T> {}

/// The bound that the generated `Unpin` impl of a type puts on each of its pinned field types:
/// `PinnedField<'a, T, N>` is `Unpin` exactly when `T` is.
///
/// Compiler errors name it, so it is defined here rather than in `__private`: an unmet bound
/// reads "within `kelvane::PinnedField<'_, T, 0>`, the trait `Unpin` is not implemented for ...".
///
/// - The lifetime parameter keeps a bound on a concrete field type from being judged where the
///   impl is written.
/// - `N` is the field's position among the item's pinned fields, so that no two bounds of one
///   impl are alike: two that differ only in lifetimes, as those of `&'a T` and `&'b T` do, would
///   otherwise leave the compiler unable to choose between them.
/// - Because the type belongs to this crate, the user's crate can never prove such a bound
///   false, so its coherence check cannot conclude that the generated impl does not apply to
///   some instantiation and accept a conflicting hand-written one.
#[doc(hidden)]
pub struct PinnedField<'a, T: ?Sized, const N: usize>(PhantomData<&'a ()>, T);

/// The bound of the `Unpin` impl of a `#[kelvane(!Unpin)]` type, which never holds; like
/// [`PinnedField`], the user's crate cannot prove it false.
#[doc(hidden)]
pub struct NeverUnpin<'a>(PhantomData<&'a ()>, PhantomPinned);

/// Implemented for every type that has a `Drop` impl, and by the generated code for every
/// projected type without `PinnedDrop`, so that a user's `impl Drop` for such a type makes the
/// two impls conflict; compiler errors name it, hence the name.
#[doc(hidden)]
pub trait UsePinnedDropInsteadOfDrop {
    /// Defined by both impls, so that an impl that specializes the other one fails to compile
    /// under `#![feature(specialization)]` instead of being accepted.
    const NOT_SPECIALIZED: ();
}

#[allow(drop_bounds)]
impl<T: ?Sized + Drop> UsePinnedDropInsteadOfDrop for T {
    const NOT_SPECIALIZED: () = ();
}

/// Implemented by the generated code for every `#[kelvane(PinnedDrop)]` type, and required of
/// every `#[pinned_drop]` impl, which would never run for any other type.
///
/// # Safety
///
/// Only the generated code of a `#[kelvane(PinnedDrop)]` type implements it; an impl written by
/// hand would let a drop routine compile that nothing ever runs.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}` has a `#[pinned_drop]` impl but is not declared `#[kelvane(PinnedDrop)]`",
    label = "this drop routine runs only for a type declared `#[kelvane(PinnedDrop)]`",
    note = "declare `{Self}` with `#[kelvane(PinnedDrop)]`, or remove this impl"
)]
pub unsafe trait HasPinnedDropArgument {}

/// The drop routine of a generic `#[kelvane(PinnedDrop)]` type, through which its `Drop` impl
/// calls `PinnedDrop::drop`.
///
/// A `Drop` impl covers every instantiation of its type, so a `#[pinned_drop]` impl for only
/// some of them leaves this bound unmet. The trait exists for the message that says so; the
/// message names it, hence the name and its place outside `__private`.
///
/// # Safety
///
/// Only the impl below exists: another impl would give a type a drop routine that its
/// `#[pinned_drop]` impl does not define.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}` has `#[kelvane(PinnedDrop)]` but no `#[pinned_drop]` impl for all its parameters",
    label = "this argument asks for a `#[pinned_drop] impl PinnedDrop for {Self}`",
    note = "a `#[pinned_drop]` impl must be as generic as the type, as a `Drop` impl must: the type's own parameters, and no bounds the type does not declare",
    note = "write `#[pinned_drop] impl PinnedDrop for {Self} {{ fn drop(self: Pin<&mut Self>) {{ ... }} }}` with the type's parameters, or remove the argument"
)]
pub unsafe trait PinnedDropForAllParameters {
    /// Runs the `#[pinned_drop]` routine, with the value still pinned; `token` is what only the
    /// generated `Drop` implementation can make.
    fn drop_pinned(self: Pin<&mut Self>, token: __private::DropToken);
}

// SAFETY: the routine is the type's `#[pinned_drop]` impl, which takes the same token.
#[diagnostic::do_not_recommend]
unsafe impl<T: ?Sized + __private::PinnedDrop> PinnedDropForAllParameters for T {
    // A routine with `#[track_caller]` then sees the generated `Drop` impl as its caller, as it
    // does for a type without parameters, rather than this function.
    #[inline]
    #[track_caller]
    fn drop_pinned(self: Pin<&mut Self>, token: __private::DropToken) {
        __private::PinnedDrop::drop(self, token);
    }
}

/// The bound of the stand-in `project` of an enum declared without `project = Name`, which has no
/// mutable projection: a call of the stand-in fails with this message instead of "no method
/// named `project`". Compiler errors name it, hence its name and its place outside `__private`.
///
/// The lifetime keeps the bound of a type without parameters from being judged where the
/// stand-in is written. Only [`sealed::Sealed`] implements it, a type that no other crate can
/// name and so no other crate can implement the trait for: the bound holds for no type of a
/// user's crate, and the stand-in can never be called.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}` has no `project` method: an enum gets one when it names its projection, `#[kelvane(project = Name)]`",
    label = "an enum has `project` only with `#[kelvane(project = Name)]`",
    note = "`project` then returns the enum `Name`, whose variants are those of `{Self}` with pinned and plain references, matched as `Name::Variant(..)`"
)]
pub trait HasProjectArgument<'a> {
    /// Names the type that only this crate can name.
    fn sealed(_: sealed::Sealed);
}

/// The bound of the stand-in `project_ref` of an enum declared without `project_ref = Name`, as
/// [`HasProjectArgument`] is that of `project`.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}` has no `project_ref` method: an enum gets one when it names its shared projection, `#[kelvane(project_ref = Name)]`",
    label = "an enum has `project_ref` only with `#[kelvane(project_ref = Name)]`",
    note = "each projection of an enum is named on its own, e.g. `#[kelvane(project = Proj, project_ref = ProjRef)]`"
)]
pub trait HasProjectRefArgument<'a> {
    /// Names the type that only this crate can name.
    fn sealed(_: sealed::Sealed);
}

/// The bound of the stand-in `project_replace` of a type declared without the `project_replace`
/// argument, or of an enum without its name, as [`HasProjectArgument`] is that of `project`.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}` has no `project_replace` method: it is generated on request, `#[kelvane(project_replace)]`",
    label = "`project_replace` needs the `project_replace` argument",
    note = "an enum names the type that it returns: `#[kelvane(project_replace = Name)]`"
)]
pub trait HasProjectReplaceArgument<'a> {
    /// Names the type that only this crate can name.
    fn sealed(_: sealed::Sealed);
}

/// The bound of the stand-in `drop` beside each `#[pinned_drop]` impl, an inherent method with the
/// routine's receiver: a call such as `value.as_mut().drop()` resolves to it rather than to
/// `Drop::drop`, whose error suggests `drop(value.as_mut())`, which compiles and drops only the
/// reference. Compiler errors name it, hence its name and its place outside `__private`; like
/// [`HasProjectArgument`], only [`sealed::Sealed`] implements it.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "`{Self}`'s drop routine runs when the value is dropped: `drop(value)` drops it; `drop(value.as_mut())` would drop only the reference",
    label = "the `#[pinned_drop]` routine cannot be called by hand",
    note = "the routine runs once, when the owner of the value goes out of scope or passes it to `drop`"
)]
pub trait RoutineRunsWhenDropped<'a> {
    /// Names the type that only this crate can name.
    fn sealed(_: sealed::Sealed);
}

/// What an import of `PinnedDrop` finds, to be told that it needs none: `#[pinned_drop]` names
/// the drop routine's trait itself, so the import is unused, and its deprecation says why where
/// the compiler would otherwise report "no `PinnedDrop` in the root". Its supertrait keeps an
/// impl written without the attribute from compiling.
#[doc(hidden)]
#[deprecated(
    note = "`PinnedDrop` needs no import: `#[pinned_drop]` names it in the impl it is written on"
)]
pub trait PinnedDrop: PinnedDropTakesTheAttribute {
    /// The routine's signature, so that an impl without the attribute reports only the
    /// supertrait.
    fn drop(self: Pin<&mut Self>) {}
}

/// The supertrait of the deprecated [`PinnedDrop`], which no type of a user's crate implements.
#[doc(hidden)]
#[diagnostic::on_unimplemented(
    message = "a `PinnedDrop` impl takes `#[pinned_drop]`",
    label = "this impl is not a drop routine without `#[pinned_drop]`",
    note = "write `#[pinned_drop] impl PinnedDrop for {Self} {{ fn drop(self: Pin<&mut Self>) {{ ... }} }}`, without importing `PinnedDrop`"
)]
pub trait PinnedDropTakesTheAttribute {
    /// Names the type that only this crate can name.
    fn sealed(_: sealed::Sealed);
}

/// The one implementor of the stand-ins' bounds.
mod sealed {
    /// Implements the stand-ins' bounds, so that the compiler does not suggest adding an impl
    /// to a trait that has none; no other crate can name it.
    pub struct Sealed;
}

/// The one impl of each sealed bound, for [`sealed::Sealed`].
macro_rules! sealed_impls {
    ($($bound:path),* $(,)?) => {$(
        #[diagnostic::do_not_recommend]
        impl $bound for sealed::Sealed {
            fn sealed(_: sealed::Sealed) {}
        }
    )*};
}

sealed_impls! {
    HasProjectArgument<'_>,
    HasProjectRefArgument<'_>,
    HasProjectReplaceArgument<'_>,
    RoutineRunsWhenDropped<'_>,
    PinnedDropTakesTheAttribute,
}

/// Named by the generated code at the type of a `PhantomPinned` field without `#[pin]`, which
/// does not keep its type from being `Unpin`: the deprecation is the warning.
#[doc(hidden)]
#[deprecated(
    note = "a `PhantomPinned` field without `#[pin]` does not keep the type from being `Unpin`: mark the field `#[pin]`, or declare the type `#[kelvane(!Unpin)]`"
)]
pub struct UnpinnedPhantomPinned;

/// Items that generated code names; not a public API.
#[doc(hidden)]
pub mod __private {
    use core::mem::ManuallyDrop;

    pub use core::clone::Clone;
    pub use core::marker::{Copy, PhantomData, PhantomPinned, Sized, Unpin};
    pub use core::ops::Drop;
    pub use core::pin::Pin;
    pub use core::ptr;

    pub use kelvane_internal::{pin, WriteKelvaneOnTheItem};

    pub use crate::__kelvane_impls as impls;
    pub use crate::__kelvane_project_enum as project_enum;
    pub use crate::__kelvane_project_struct as project_struct;
    pub use crate::__kelvane_stand_ins as stand_ins;

    /// The field type `T`, written behind a projection's reference: a trait object in `T`
    /// takes the default lifetime it takes in the field, not that of the reference.
    pub type FieldType<T> = T;

    /// The value of the pinned field `_field` in the owned projection, which `project_replace`
    /// drops in place.
    #[inline]
    pub fn pinned_field<T: ?Sized>(_field: &mut T) -> PhantomData<T> {
        PhantomData
    }

    pub use super::{
        Applies, HasPinnedDropArgument, HasProjectArgument, HasProjectRefArgument,
        HasProjectReplaceArgument, HasUnsafeUnpinArgument, NeverUnpin, PinnedDropForAllParameters,
        PinnedField, RoutineRunsWhenDropped, UnsafeUnpinImpl, UsePinnedDropInsteadOfDrop,
    };

    /// The drop routine of a `#[kelvane(PinnedDrop)]` type, written with `#[pinned_drop]`.
    ///
    /// The generated `Drop` impl of such a type without generic parameters
    /// calls `PinnedDrop::drop`, so an unmet bound on this trait means that the
    /// routine was never written; that of a generic type calls it through
    /// `PinnedDropForAllParameters`.
    ///
    /// The method is safe, so that the routine's body is never an unsafe context, and calling
    /// it takes a [`DropToken`], which only the generated `Drop` impl makes. It has a body that
    /// does nothing, so that a routine a `cfg` removes is reported through
    /// [`DropRoutineExists`] rather than as a missing item; `#[pinned_drop]` refuses an impl
    /// without the routine.
    ///
    /// # Safety
    ///
    /// An impl is what `#[pinned_drop]` writes. One written by hand receives the token of a
    /// running drop and must not keep it: a routine may rely on running once per value, when
    /// the value is dropped, and with a kept token safe code could run any type's routine
    /// again, or on a value that is still in use.
    #[diagnostic::on_unimplemented(
        message = "`{Self}` has `#[kelvane(PinnedDrop)]` but no `#[pinned_drop]` impl",
        label = "this argument asks for a `#[pinned_drop] impl PinnedDrop for {Self}`",
        note = "write `#[pinned_drop] impl PinnedDrop for {Self} {{ fn drop(self: Pin<&mut Self>) {{ ... }} }}`, or remove the argument"
    )]
    pub unsafe trait PinnedDrop: HasPinnedDropArgument {
        /// Runs when the value is dropped, with the value still pinned.
        #[inline]
        fn drop(self: Pin<&mut Self>, _: DropToken) {}
    }

    /// What calling a drop routine takes: made only by the generated `Drop` impl of a
    /// `#[kelvane(PinnedDrop)]` type, once per drop, and handed to the routine, which cannot
    /// name it. It is neither `Clone`, `Copy` nor `Default`, and its field is private.
    pub struct DropToken(());

    impl DropToken {
        /// The token for one drop of one value.
        ///
        /// # Safety
        ///
        /// Called only by the generated `Drop` impl of a `#[kelvane(PinnedDrop)]` type, which
        /// passes the token at once to that type's routine, with the value being dropped.
        #[inline]
        #[must_use]
        pub const unsafe fn new() -> Self {
            Self(())
        }
    }

    /// Implemented for [`DropRoutine`] alone, which the check beside each `#[pinned_drop]` impl
    /// names where the impl's routine exists: where an attribute removes the routine, the check
    /// names [`removed_routine::DropRoutine`] instead and fails with this message.
    #[diagnostic::on_unimplemented(
        message = "an attribute removes this `#[pinned_drop]` routine",
        label = "the `Drop` impl of the type calls it",
        note = "a `cfg`, also one inside `cfg_attr`, can remove `fn drop`; the routine must exist wherever its type does"
    )]
    pub trait DropRoutineExists {}

    /// What the check beside a `#[pinned_drop]` impl names under the routine's own `cfg`
    /// attributes, through an import that shadows its glob import of [`removed_routine`].
    pub enum DropRoutine {}

    #[diagnostic::do_not_recommend]
    impl DropRoutineExists for DropRoutine {}

    /// What the check beside a `#[pinned_drop]` impl imports with a glob: the check, and the
    /// type that it names where an attribute removes the routine.
    pub mod removed_routine {
        pub use super::routine_exists;

        /// What the check names where an attribute removes the routine: no routine stands for
        /// it.
        pub enum DropRoutine {}
    }

    /// The check that a `#[pinned_drop]` routine exists, which holds for [`DropRoutine`] alone.
    #[inline]
    pub const fn routine_exists<T: ?Sized + DropRoutineExists>() {}

    /// Drops its target in place when it is dropped.
    pub struct UnsafeDropInPlaceGuard<T: ?Sized>(*mut T);

    impl<T: ?Sized> UnsafeDropInPlaceGuard<T> {
        /// Creates a guard that drops `*target` in place.
        ///
        /// # Safety
        ///
        /// `target` must be valid for dropping in place when the guard is
        /// dropped, and nothing else may drop or use `*target` afterwards.
        #[inline]
        pub unsafe fn new(target: *mut T) -> Self {
            Self(target)
        }
    }

    impl<T: ?Sized> Drop for UnsafeDropInPlaceGuard<T> {
        fn drop(&mut self) {
            // SAFETY: `new`'s caller promised that the target is valid to
            // drop now and is not dropped anywhere else.
            unsafe { ptr::drop_in_place(self.0) }
        }
    }

    /// Writes a value into its target when it is dropped, without dropping
    /// what the target held.
    pub struct UnsafeOverwriteGuard<T> {
        target: *mut T,
        value: ManuallyDrop<T>,
    }

    impl<T> UnsafeOverwriteGuard<T> {
        /// Creates a guard that writes `value` into `*target`.
        ///
        /// # Safety
        ///
        /// `target` must be valid for writes and properly aligned when the
        /// guard is dropped, and the value it holds then must already have
        /// been moved out or dropped.
        #[inline]
        pub unsafe fn new(target: *mut T, value: T) -> Self {
            Self {
                target,
                value: ManuallyDrop::new(value),
            }
        }
    }

    impl<T> Drop for UnsafeOverwriteGuard<T> {
        fn drop(&mut self) {
            // SAFETY: `new`'s caller promised that `target` is valid for
            // writes; `value` is taken exactly once, here, and is never used
            // again because the guard is being dropped.
            unsafe { ptr::write(self.target, ManuallyDrop::take(&mut self.value)) }
        }
    }
}
