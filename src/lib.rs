//! Safe pin projection for structs and enums.
//!
//! Mark a struct or enum `#[kelvane]` and the fields that stay pinned `#[pin]`;
//! the attribute generates `project`, `project_ref` and, on request,
//! `project_replace`, together with the items that keep projection sound.
//!
//! ```
//! use std::pin::Pin;
//! use kelvane::kelvane;
//!
//! #[kelvane]
//! struct Counter<F> {
//!     #[pin]
//!     inner: F,
//!     polls: u32,
//! }
//!
//! impl<F> Counter<F> {
//!     fn tick(self: Pin<&mut Self>) -> u32 {
//!         let this = self.project();
//!         let _inner: Pin<&mut F> = this.inner;
//!         *this.polls += 1;
//!         *this.polls
//!     }
//! }
//!
//! let mut counter = Box::pin(Counter { inner: (), polls: 0 });
//! assert_eq!(counter.as_mut().tick(), 1);
//! ```
#![no_std]
#![warn(missing_docs)]

pub use kelvane_internal::{kelvane, pinned_drop};

/// A trait for types that are `Unpin` under conditions their author states.
///
/// With `#[kelvane(UnsafeUnpin)]` the generated `Unpin` implementation holds
/// exactly when the type implements `UnsafeUnpin`.
///
/// # Safety
///
/// An implementation must apply only where no pinned field is ever moved
/// while the value is pinned: it must not apply where the type of a `#[pin]`
/// field is `!Unpin`, unless the implementor guarantees by other means that
/// such a field is never projected to a pinned reference.
pub unsafe trait UnsafeUnpin {}

/// Items that generated code names; not a public API.
#[doc(hidden)]
pub mod __private {
    use core::mem::ManuallyDrop;

    pub use core::marker::{PhantomData, PhantomPinned, Unpin};
    pub use core::ops::Drop;
    pub use core::pin::Pin;
    pub use core::ptr;

    pub use kelvane_internal::__KelvaneInternalDerive;

    use super::UnsafeUnpin;

    /// The drop routine of a `#[kelvane(PinnedDrop)]` type, written with `#[pinned_drop]`.
    ///
    /// The generated `Drop` impl of such a type calls `PinnedDrop::drop`, so
    /// an unmet bound on this trait means that the routine was never written.
    #[diagnostic::on_unimplemented(
        message = "`{Self}` has `#[kelvane(PinnedDrop)]` but no `#[pinned_drop]` impl",
        label = "this argument asks for a `#[pinned_drop] impl PinnedDrop for {Self}`",
        note = "write `#[pinned_drop] impl PinnedDrop for {Self} {{ fn drop(self: Pin<&mut Self>) {{ ... }} }}`, or remove the argument"
    )]
    pub trait PinnedDrop {
        /// Runs when the value is dropped, with the value still pinned.
        ///
        /// # Safety
        ///
        /// Called only by the generated `Drop` implementation, once per value.
        unsafe fn drop(self: Pin<&mut Self>);
    }

    /// A field type that is `Unpin` whatever `T` is; it keeps generic
    /// parameters in use without letting them decide `Unpin`.
    pub struct AlwaysUnpin<'a, T: ?Sized>(PhantomData<&'a ()>, PhantomData<T>);

    impl<T: ?Sized> Unpin for AlwaysUnpin<'_, T> {}

    /// Puts a type behind a lifetime parameter, so that a where clause naming
    /// it is checked where the impl is used, not where it is written.
    pub struct Wrapper<'a, T: ?Sized>(PhantomData<&'a ()>, T);

    // SAFETY: a `Wrapper<T>` is only ever named in where clauses and is never
    // constructed; the bound holds exactly when `T: UnsafeUnpin` does, so it
    // claims exactly what `T` claims.
    unsafe impl<'a, T: ?Sized> UnsafeUnpin for Wrapper<'a, T> where Self: UnsafeUnpinApplies<T> {}

    /// Implemented for `Wrapper<T>` exactly when `T: UnsafeUnpin`.
    ///
    /// It exists for its diagnostic: hiding its impl from error messages
    /// makes the compiler report an unmet `Unpin` of a
    /// `#[kelvane(UnsafeUnpin)]` type here, naming `T`, rather than as the
    /// plain `Unpin` failure of `T` or of one of the user's bounds.
    #[diagnostic::on_unimplemented(
        message = "`{T}` is not `Unpin`: its `unsafe impl UnsafeUnpin` is missing or does not apply",
        label = "`{T}` is `Unpin` only where an `unsafe impl UnsafeUnpin for {T}` applies",
        note = "`#[kelvane(UnsafeUnpin)]` makes `{T}` `Unpin` exactly where its `unsafe impl kelvane::UnsafeUnpin` holds: write one, or check that its bounds are met here"
    )]
    pub trait UnsafeUnpinApplies<T: ?Sized> {}

    #[diagnostic::do_not_recommend]
    impl<T: ?Sized + UnsafeUnpin> UnsafeUnpinApplies<T> for Wrapper<'_, T> {}

    /// The type whose `Unpin` decides the `Unpin` of a projected type.
    pub type PinnedFieldsOf<X> = <X as PinnedFields>::Actual;

    /// Resolves `PinnedFieldsOf`; implemented for every type.
    pub trait PinnedFields {
        /// The type itself.
        type Actual: ?Sized;
    }

    impl<X: ?Sized> PinnedFields for X {
        type Actual = X;
    }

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
