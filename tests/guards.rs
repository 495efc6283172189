//! Run-time behaviour of the two guards that generated code uses to drop and
//! overwrite values in place, including while a panic unwinds.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

use std::mem::ManuallyDrop;
use std::ptr;

use kelvane::__private::{UnsafeDropInPlaceGuard, UnsafeOverwriteGuard};

#[path = "support/drop_log.rs"]
mod drop_log;

use drop_log::{panics, Log, Noisy};

#[test]
fn drop_in_place_guard_drops_its_target_once() {
    let log = Log::default();
    let mut value = ManuallyDrop::new(Noisy::new(&log, "value"));
    {
        // SAFETY: `value` is never dropped or used again after the guard.
        let _guard = unsafe { UnsafeDropInPlaceGuard::new(&mut *value as *mut Noisy<'_>) };
        assert!(log.names().is_empty(), "dropped before the guard was");
    }
    assert_eq!(log.names(), ["value"]);
}

#[test]
fn drop_in_place_guard_drops_every_element_of_a_slice() {
    let log = Log::default();
    let mut values = ManuallyDrop::new([
        Noisy::new(&log, "a"),
        Noisy::new(&log, "b"),
        Noisy::new(&log, "c"),
    ]);
    let target: *mut [Noisy<'_>] = &mut *values;
    // SAFETY: `values` is never dropped or used again after the guard.
    drop(unsafe { UnsafeDropInPlaceGuard::new(target) });
    assert_eq!(log.names(), ["a", "b", "c"]);
}

#[test]
fn drop_in_place_guard_drops_its_target_while_unwinding() {
    let log = Log::default();
    let mut value = ManuallyDrop::new(Noisy::new(&log, "value"));
    let unwound = panics(|| {
        // SAFETY: `value` is never dropped or used again after the guard.
        let _guard = unsafe { UnsafeDropInPlaceGuard::new(&mut *value as *mut Noisy<'_>) };
        panic!("unwinding through the guard");
    });
    assert!(unwound);
    assert_eq!(log.names(), ["value"]);
}

#[test]
fn overwrite_guard_writes_without_dropping_the_old_value() {
    let log = Log::default();
    let mut slot = Noisy::new(&log, "old");
    // SAFETY: the old value is moved out here and the guard overwrites the
    // slot before it is used again.
    let old = unsafe { ptr::read(&slot) };
    // SAFETY: `slot` is valid for writes and its value was moved out.
    drop(unsafe { UnsafeOverwriteGuard::new(&mut slot, Noisy::new(&log, "new")) });
    assert!(
        log.names().is_empty(),
        "the guard dropped {:?}",
        log.names()
    );
    assert_eq!(slot.name, "new");

    drop(old);
    drop(slot);
    assert_eq!(log.names(), ["old", "new"]);
}

#[test]
fn overwrite_guard_writes_while_a_drop_in_place_panics() {
    let log = Log::default();
    let mut slot = Noisy::panicking(&log, "old");
    // SAFETY: the old value is moved out here and the guard overwrites the
    // slot before it is used again.
    let mut old = ManuallyDrop::new(unsafe { ptr::read(&slot) });
    let unwound = panics(|| {
        // SAFETY: `slot` is valid for writes and its value was moved out.
        let _overwrite = unsafe { UnsafeOverwriteGuard::new(&mut slot, Noisy::new(&log, "new")) };
        // SAFETY: `old` is never dropped or used again after the guard.
        let _drop = unsafe { UnsafeDropInPlaceGuard::new(&mut *old as *mut Noisy<'_>) };
    });
    assert!(unwound, "the old value's drop did not panic");
    assert_eq!(log.names(), ["old"]);
    assert_eq!(slot.name, "new");
    assert!(!slot.panics);

    drop(slot);
    assert_eq!(log.names(), ["old", "new"]);
}
