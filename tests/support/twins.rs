//! Drop routines against their twins: `twins!` writes each case's type twice, once with the
//! case's body as its `#[pinned_drop]` routine and once, without kelvane, as a method
//! `fn routine(self: Pin<&mut Self>)` that a `Drop` impl written by hand calls, and a test that
//! drops one value of each and compares what the two routines recorded.
// Each test crate that includes this file uses its own share of it.
#![allow(dead_code)]

use std::any::Any;
use std::cell::{Cell, RefCell};
use std::panic::{self, AssertUnwindSafe};
use std::sync::Once;

thread_local! {
    static LOG: RefCell<Vec<String>> = const { RefCell::new(Vec::new()) };
    static QUIET: Cell<bool> = const { Cell::new(false) };
}

/// Appends `entry` to this thread's log.
pub fn record<S: Into<String>>(entry: S) {
    LOG.with(|log| log.borrow_mut().push(entry.into()));
}

/// Empties this thread's log and returns what it held.
pub fn take_log() -> Vec<String> {
    LOG.with(|log| log.replace(Vec::new()))
}

/// The message that `run` panics with, which the panic hook does not print.
pub fn panic_message<F: FnOnce()>(run: F) -> String {
    static HOOK: Once = Once::new();
    HOOK.call_once(|| {
        let previous = panic::take_hook();
        panic::set_hook(Box::new(move |info| {
            if !QUIET.with(Cell::get) {
                previous(info);
            }
        }));
    });
    QUIET.with(|quiet| quiet.set(true));
    let result = panic::catch_unwind(AssertUnwindSafe(run));
    QUIET.with(|quiet| quiet.set(false));
    match result {
        Ok(()) => "no panic".to_owned(),
        Err(payload) => payload_text(&*payload),
    }
}

fn payload_text(payload: &(dyn Any + Send)) -> String {
    if let Some(text) = payload.downcast_ref::<&str>() {
        (*text).to_owned()
    } else if let Some(text) = payload.downcast_ref::<String>() {
        text.clone()
    } else {
        "a panic without a message".to_owned()
    }
}

/// A case: its name and the functions that drop a value of its two types.
pub type Case = (&'static str, fn(), fn());

/// Drops the value of each case's two types, `with_kelvane` and `by_hand`, and compares what
/// their routines recorded; each must record something.
pub fn compare(cases: &[Case]) {
    for &(name, with_kelvane, by_hand) in cases {
        with_kelvane();
        let routine = take_log();
        by_hand();
        let twin = take_log();
        assert!(!twin.is_empty(), "{}: the twin recorded nothing", name);
        assert_eq!(routine, twin, "{}: the routine and its twin differ", name);
    }
}

/// Writes the twins of each case: the type given by `subject`, made by `make`, the impl header's
/// generics and self type, items beside the type (both twins get them), and the routine.
macro_rules! twins {
    ($(
        $case:ident {
            subject: { $($subject:tt)* },
            make: $make:expr,
            impl [$($generics:tt)*] $self_ty:ty,
            items: { $($items:tt)* },
            fn routine($($params:tt)*) { $($body:tt)* }
        }
    )*) => {
        $(
            mod $case {
                pub mod with_kelvane {
                    #![allow(dead_code)]
                    use super::super::*;

                    #[kelvane(PinnedDrop)]
                    #[derive(Debug)]
                    $($subject)*

                    $($items)*

                    #[pinned_drop]
                    impl<$($generics)*> PinnedDrop for $self_ty {
                        fn drop($($params)*) { $($body)* }
                    }

                    pub fn run() {
                        drop($make);
                    }
                }

                pub mod by_hand {
                    #![allow(dead_code)]
                    use super::super::*;

                    #[derive(Debug)]
                    $($subject)*

                    $($items)*

                    impl<$($generics)*> $self_ty {
                        fn routine($($params)*) { $($body)* }
                    }

                    impl<$($generics)*> Drop for $self_ty {
                        fn drop(&mut self) {
                            // SAFETY: the value is being dropped and is never moved again.
                            unsafe { Pin::new_unchecked(self) }.routine();
                        }
                    }

                    pub fn run() {
                        drop($make);
                    }
                }
            }
        )*

        #[test]
        fn each_routine_behaves_as_its_twin() {
            compare(&[$((
                stringify!($case),
                $case::with_kelvane::run as fn(),
                $case::by_hand::run as fn(),
            )),*]);
        }
    };
}
