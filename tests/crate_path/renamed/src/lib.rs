//! Projected items in a crate that depends on kelvane under the name `kv`, with the runtime
//! crate's path given in each form `crate = ...` takes, under the strictest lints a user might
//! turn on.
#![deny(
    warnings,
    rust_2018_idioms,
    single_use_lifetimes,
    unreachable_pub,
    unused_qualifications,
    missing_debug_implementations,
    missing_docs,
    unnameable_types,
    unsafe_op_in_unsafe_fn
)]
#![deny(clippy::pedantic, clippy::nursery)]

use core::cell::Cell;
use core::pin::Pin;

use kv::{kelvane, pinned_drop, UnsafeUnpin};

// The path a library would give for a re-export of its own.
use kv as reexport;

/// The path as a dependency name.
#[kelvane(crate = kv, project_replace)]
#[derive(Debug)]
pub struct Counted<F> {
    /// The inner future.
    #[pin]
    pub inner: F,
    /// How often it was polled.
    pub polls: u32,
}

/// The path from the root of the extern prelude, with every projection named.
#[kelvane(
    project = StateProj,
    project_ref = StateRef,
    project_replace = StateOwn,
    crate = ::kv
)]
#[derive(Debug)]
pub enum State<F> {
    /// Still running.
    Running(#[pin] F),
    /// Finished, with the output.
    Done(u32),
}

/// The path as a string, with a drop routine.
#[kelvane(PinnedDrop, crate = "kv")]
#[derive(Debug)]
pub struct Registered<'a, T> {
    /// A pinned value.
    #[pin]
    pub value: T,
    /// The drop counter.
    pub drops: &'a Cell<u32>,
}

#[pinned_drop(crate = kv)]
impl<T> PinnedDrop for Registered<'_, T> {
    fn drop(self: Pin<&mut Self>) {
        let drops = self.project().drops;
        drops.set(drops.get() + 1);
    }
}

/// A path through a re-export, with `Unpin` stated by hand.
#[kelvane(crate = crate::reexport, UnsafeUnpin)]
#[derive(Debug)]
pub struct Custom<T, M> {
    /// A pinned value.
    #[pin]
    pub value: T,
    /// Never pinned.
    pub marker: M,
}

// SAFETY: `Custom` is `Unpin` only where its one pinned field is.
unsafe impl<T: Unpin, M> UnsafeUnpin for Custom<T, M> {}

/// Never `Unpin`.
#[kelvane(!Unpin, crate = kv)]
#[derive(Debug)]
pub struct Anchored(#[pin] pub u8);

#[cfg(test)]
#[path = "../../checks.rs"]
mod checks;

#[cfg(test)]
mod tests {
    use core::marker::PhantomPinned;
    use core::pin::pin;

    use super::{Anchored, Counted, Custom};

    const fn assert_unpin<T: Unpin>() {}

    #[test]
    fn unpin_modes() {
        assert_unpin::<Counted<u8>>();
        assert_unpin::<Custom<u8, PhantomPinned>>();
        let mut anchored = pin!(Anchored(3));
        assert_eq!(*anchored.as_mut().project().0, 3);
    }
}
