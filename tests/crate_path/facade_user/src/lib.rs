//! Projected items declared through the facade's macros, in a crate without a dependency on
//! kelvane, without `std` and under the strictest lints a user might turn on.
#![no_std]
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

use kelvane_crate_path_facade::{pinned_drop, projected};

projected! {
    [project_replace]
    /// A future with a poll counter.
    #[derive(Debug)]
    pub struct Counted<F> {
        /// The inner future.
        #[pin]
        pub inner: F,
        /// How often it was polled.
        pub polls: u32,
    }
}

projected! {
    [project = StateProj, project_ref = StateRef, project_replace = StateOwn]
    /// A computation that runs, then holds its output.
    #[derive(Debug)]
    pub enum State<F> {
        /// Still running.
        Running(#[pin] F),
        /// Finished, with the output.
        Done(u32),
    }
}

projected! {
    [PinnedDrop]
    /// Counts its drops in `drops`.
    #[derive(Debug)]
    pub struct Registered<'a, T> {
        /// A pinned value.
        #[pin]
        pub value: T,
        /// The drop counter.
        pub drops: &'a Cell<u32>,
    }
}

pinned_drop! {
    impl<T> PinnedDrop for Registered<'_, T> {
        fn drop(self: Pin<&mut Self>) {
            let drops = self.project().drops;
            drops.set(drops.get() + 1);
        }
    }
}

#[cfg(test)]
#[path = "../../checks.rs"]
mod checks;
