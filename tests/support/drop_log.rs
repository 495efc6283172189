//! Values that log their drop with the address they were dropped at, and may panic there.
// Each test crate that includes this file uses its own share of it.
#![allow(dead_code)]

use std::cell::RefCell;
use std::panic::{self, AssertUnwindSafe};
use std::ptr;

/// Every drop so far: the name of the dropped value and its address while it was dropped.
#[derive(Default)]
pub(crate) struct Log(RefCell<Vec<(&'static str, usize)>>);

impl Log {
    /// Records that `name` was dropped at `address`.
    pub(crate) fn record(&self, name: &'static str, address: usize) {
        self.0.borrow_mut().push((name, address));
    }

    /// The names of the dropped values, in drop order.
    pub(crate) fn names(&self) -> Vec<&'static str> {
        self.0.borrow().iter().map(|&(name, _)| name).collect()
    }

    /// The names of the dropped values, sorted.
    pub(crate) fn sorted_names(&self) -> Vec<&'static str> {
        let mut names = self.names();
        names.sort_unstable();
        names
    }

    /// Where `name` was dropped; fails unless it was dropped exactly once.
    pub(crate) fn dropped_at(&self, name: &str) -> usize {
        let drops = self.0.borrow();
        let mut found = drops.iter().filter(|(dropped, _)| *dropped == name);
        let (_, address) = found
            .next()
            .unwrap_or_else(|| panic!("`{name}` was never dropped"));
        assert!(found.next().is_none(), "`{name}` was dropped twice");
        *address
    }

    /// Forgets the drops recorded so far.
    pub(crate) fn clear(&self) {
        self.0.borrow_mut().clear();
    }
}

/// Logs its drop, then panics if it was made to.
pub(crate) struct Noisy<'log> {
    pub(crate) name: &'static str,
    pub(crate) log: &'log Log,
    pub(crate) panics: bool,
}

impl<'log> Noisy<'log> {
    pub(crate) fn new(log: &'log Log, name: &'static str) -> Self {
        Self {
            name,
            log,
            panics: false,
        }
    }

    pub(crate) fn panicking(log: &'log Log, name: &'static str) -> Self {
        Self {
            name,
            log,
            panics: true,
        }
    }
}

impl Drop for Noisy<'_> {
    fn drop(&mut self) {
        self.log.record(self.name, address(self));
        assert!(!self.panics, "`{}` panics while dropped", self.name);
    }
}

/// Where `noisy` is now.
pub(crate) fn address(noisy: &Noisy<'_>) -> usize {
    ptr::from_ref(noisy).addr()
}

/// Runs `f`, returning whether it panicked.
pub(crate) fn panics(f: impl FnOnce()) -> bool {
    panic::catch_unwind(AssertUnwindSafe(f)).is_err()
}
