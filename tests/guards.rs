//! Run-time behaviour of the two guards that generated code uses to drop and
//! overwrite values in place, including while a panic unwinds.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

use std::cell::RefCell;
use std::mem::ManuallyDrop;
use std::panic::{self, AssertUnwindSafe};
use std::ptr;

use kelvane::__private::{UnsafeDropInPlaceGuard, UnsafeOverwriteGuard};

/// The names of the values dropped so far, in drop order.
type DropLog = RefCell<Vec<&'static str>>;

/// A value that records its drop in a log, and panics there when asked to.
struct Noisy<'a> {
    name: &'static str,
    log: &'a DropLog,
    panics: bool,
}

impl<'a> Noisy<'a> {
    fn new(name: &'static str, log: &'a DropLog) -> Self {
        Self {
            name,
            log,
            panics: false,
        }
    }

    fn panicking(name: &'static str, log: &'a DropLog) -> Self {
        Self {
            name,
            log,
            panics: true,
        }
    }
}

impl Drop for Noisy<'_> {
    fn drop(&mut self) {
        self.log.borrow_mut().push(self.name);
        if self.panics {
            panic!("{} panics while dropped", self.name);
        }
    }
}

#[test]
fn drop_in_place_guard_drops_its_target_once() {
    let log = DropLog::default();
    let mut value = ManuallyDrop::new(Noisy::new("value", &log));
    {
        // SAFETY: `value` is never dropped or used again after the guard.
        let _guard = unsafe { UnsafeDropInPlaceGuard::new(&mut *value as *mut Noisy<'_>) };
        assert!(log.borrow().is_empty(), "dropped before the guard was");
    }
    assert_eq!(*log.borrow(), ["value"]);
}

#[test]
fn drop_in_place_guard_drops_every_element_of_a_slice() {
    let log = DropLog::default();
    let mut values = ManuallyDrop::new([
        Noisy::new("a", &log),
        Noisy::new("b", &log),
        Noisy::new("c", &log),
    ]);
    let target: *mut [Noisy<'_>] = &mut *values;
    // SAFETY: `values` is never dropped or used again after the guard.
    drop(unsafe { UnsafeDropInPlaceGuard::new(target) });
    assert_eq!(*log.borrow(), ["a", "b", "c"]);
}

#[test]
fn drop_in_place_guard_drops_its_target_while_unwinding() {
    let log = DropLog::default();
    let mut value = ManuallyDrop::new(Noisy::new("value", &log));
    let result = panic::catch_unwind(AssertUnwindSafe(|| {
        // SAFETY: `value` is never dropped or used again after the guard.
        let _guard = unsafe { UnsafeDropInPlaceGuard::new(&mut *value as *mut Noisy<'_>) };
        panic!("unwinding through the guard");
    }));
    assert!(result.is_err());
    assert_eq!(*log.borrow(), ["value"]);
}

#[test]
fn overwrite_guard_writes_without_dropping_the_old_value() {
    let log = DropLog::default();
    let mut slot = Noisy::new("old", &log);
    // SAFETY: the old value is moved out here and the guard overwrites the
    // slot before it is used again.
    let old = unsafe { ptr::read(&slot) };
    // SAFETY: `slot` is valid for writes and its value was moved out.
    drop(unsafe { UnsafeOverwriteGuard::new(&mut slot, Noisy::new("new", &log)) });
    assert!(
        log.borrow().is_empty(),
        "the guard dropped {:?}",
        log.borrow()
    );
    assert_eq!(slot.name, "new");

    drop(old);
    drop(slot);
    assert_eq!(*log.borrow(), ["old", "new"]);
}

#[test]
fn overwrite_guard_writes_while_a_drop_in_place_panics() {
    let log = DropLog::default();
    let mut slot = Noisy::panicking("old", &log);
    // SAFETY: the old value is moved out here and the guard overwrites the
    // slot before it is used again.
    let mut old = ManuallyDrop::new(unsafe { ptr::read(&slot) });
    let result = panic::catch_unwind(AssertUnwindSafe(|| {
        // SAFETY: `slot` is valid for writes and its value was moved out.
        let _overwrite = unsafe { UnsafeOverwriteGuard::new(&mut slot, Noisy::new("new", &log)) };
        // SAFETY: `old` is never dropped or used again after the guard.
        let _drop = unsafe { UnsafeDropInPlaceGuard::new(&mut *old as *mut Noisy<'_>) };
    }));
    assert!(result.is_err(), "the old value's drop did not panic");
    assert_eq!(*log.borrow(), ["old"]);
    assert_eq!(slot.name, "new");
    assert!(!slot.panics);

    drop(slot);
    assert_eq!(*log.borrow(), ["old", "new"]);
}
