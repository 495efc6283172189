//! Panics in user destructors while generated code runs: during `project_replace`, in the
//! replacement value, in the owned projection and in a pinned drop routine. Every value is
//! dropped exactly once, pinned values where they were pinned, moved values away from it.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

use std::marker::PhantomData;
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[path = "support/drop_log.rs"]
mod drop_log;

use drop_log::{address, panics, Log, Noisy};

/// Makes `Noisy` values for one test, one of which may panic when dropped.
struct Maker<'log> {
    log: &'log Log,
    panicking: Option<&'static str>,
}

impl<'log> Maker<'log> {
    fn noisy(&self, name: &'static str) -> Noisy<'log> {
        if self.panicking == Some(name) {
            Noisy::panicking(self.log, name)
        } else {
            Noisy::new(self.log, name)
        }
    }
}

/// One row of a `project_replace` panic matrix: the value whose destructor panics, whether
/// `project_replace` unwinds, the drops up to its end (unpinned fields only when it unwinds),
/// and whether dropping the owned projection, then the value itself, panics.
type Row = (
    Option<&'static str>,
    bool,
    &'static [&'static str],
    bool,
    bool,
);

#[kelvane(project_replace)]
struct Mixed<'log> {
    #[pin]
    a: Noisy<'log>,
    b: Noisy<'log>,
    #[pin]
    c: Noisy<'log>,
    d: Noisy<'log>,
}

impl<'log> Mixed<'log> {
    fn new(maker: &Maker<'log>, [a, b, c, d]: [&'static str; 4]) -> Self {
        Self {
            a: maker.noisy(a),
            b: maker.noisy(b),
            c: maker.noisy(c),
            d: maker.noisy(d),
        }
    }

    fn names(self: Pin<&Self>) -> [&'static str; 4] {
        let this = self.project_ref();
        [this.a.name, this.b.name, this.c.name, this.d.name]
    }

    fn addresses(self: Pin<&Self>) -> [usize; 4] {
        let this = self.project_ref();
        [&*this.a, this.b, &*this.c, this.d].map(address)
    }
}

#[test]
fn every_destructor_of_a_struct_may_panic_around_project_replace() {
    let cases: [Row; 9] = [
        (None, false, &["a", "c"], false, false),
        (Some("a"), true, &["a", "c", "b", "d"], false, false),
        (Some("c"), true, &["a", "c", "b", "d"], false, false),
        (Some("b"), false, &["a", "c"], true, false),
        (Some("d"), false, &["a", "c"], true, false),
        (Some("a2"), false, &["a", "c"], false, true),
        (Some("b2"), false, &["a", "c"], false, true),
        (Some("c2"), false, &["a", "c"], false, true),
        (Some("d2"), false, &["a", "c"], false, true),
    ];
    for (panicking, replace_panics, replaced, owned_panics, value_panics) in cases {
        let log = Log::default();
        let maker = Maker {
            log: &log,
            panicking,
        };
        let mut value = Box::pin(Mixed::new(&maker, ["a", "b", "c", "d"]));
        let [a_at, b_at, c_at, d_at] = value.as_ref().addresses();
        let replacement = Mixed::new(&maker, ["a2", "b2", "c2", "d2"]);

        let mut owned = None;
        let unwound = panics(|| owned = Some(value.as_mut().project_replace(replacement)));
        assert_eq!(unwound, replace_panics, "{panicking:?} panics");
        assert_eq!(log.names(), replaced, "{panicking:?} panics");
        // The replacement always lands, in the same place, and none of it is dropped.
        assert_eq!(value.as_ref().names(), ["a2", "b2", "c2", "d2"]);
        assert_eq!(value.as_ref().addresses(), [a_at, b_at, c_at, d_at]);

        assert_eq!(panics(|| drop(owned)), owned_panics, "{panicking:?} panics");
        assert_eq!(panics(|| drop(value)), value_panics, "{panicking:?} panics");

        let all = ["a", "a2", "b", "b2", "c", "c2", "d", "d2"];
        assert_eq!(log.sorted_names(), all, "{panicking:?} panics");
        assert_eq!([log.dropped_at("a"), log.dropped_at("c")], [a_at, c_at]);
        assert_ne!(
            log.dropped_at("b"),
            b_at,
            "`b` was moved out, not dropped in place"
        );
        assert_ne!(
            log.dropped_at("d"),
            d_at,
            "`d` was moved out, not dropped in place"
        );
        let landed = ["a2", "b2", "c2", "d2"].map(|name| log.dropped_at(name));
        assert_eq!(landed, [a_at, b_at, c_at, d_at], "{panicking:?} panics");
    }
}

#[kelvane(project_replace = StageOwn)]
enum Stage<'log> {
    Busy {
        #[pin]
        task: Noisy<'log>,
        note: Noisy<'log>,
    },
    Done(Noisy<'log>),
}

impl Stage<'_> {
    fn name(self: Pin<&Self>) -> &'static str {
        match &*self {
            Stage::Busy { task, .. } => task.name,
            Stage::Done(output) => output.name,
        }
    }
}

#[test]
fn every_destructor_of_an_enum_may_panic_around_project_replace() {
    let cases: [Row; 4] = [
        (None, false, &["task"], false, false),
        (Some("task"), true, &["task", "note"], false, false),
        (Some("note"), false, &["task"], true, false),
        (Some("output"), false, &["task"], false, true),
    ];
    for (panicking, replace_panics, replaced, owned_panics, value_panics) in cases {
        let log = Log::default();
        let maker = Maker {
            log: &log,
            panicking,
        };
        let mut value = Box::pin(Stage::Busy {
            task: maker.noisy("task"),
            note: maker.noisy("note"),
        });
        let task_at = match &*value {
            Stage::Busy { task, .. } => address(task),
            Stage::Done(_) => unreachable!(),
        };
        let replacement = Stage::Done(maker.noisy("output"));

        let mut owned = None;
        let unwound = panics(|| owned = Some(value.as_mut().project_replace(replacement)));
        assert_eq!(unwound, replace_panics, "{panicking:?} panics");
        assert_eq!(log.names(), replaced, "{panicking:?} panics");
        assert_eq!(value.as_ref().name(), "output");
        if let Some(StageOwn::Busy { task, note }) = &owned {
            let _: &PhantomData<Noisy<'_>> = task;
            assert_eq!(note.name, "note");
        }

        assert_eq!(panics(|| drop(owned)), owned_panics, "{panicking:?} panics");
        assert_eq!(panics(|| drop(value)), value_panics, "{panicking:?} panics");
        assert_eq!(log.sorted_names(), ["note", "output", "task"]);
        assert_eq!(log.dropped_at("task"), task_at);
    }
}

#[kelvane(PinnedDrop)]
struct Routine<'log> {
    #[pin]
    pinned: Noisy<'log>,
    unpinned: Noisy<'log>,
    routine_panics: bool,
}

#[pinned_drop]
impl PinnedDrop for Routine<'_> {
    fn drop(self: Pin<&mut Self>) {
        let this = self.project();
        let log = this.unpinned.log;
        log.record("routine", address(&this.pinned));
        assert!(!*this.routine_panics, "the drop routine panics");
    }
}

#[test]
fn the_fields_are_dropped_once_after_a_drop_routine_or_a_field_panics() {
    // Whether the routine panics, which field panics.
    let cases = [
        (false, None),
        (true, None),
        (false, Some("pinned")),
        (false, Some("unpinned")),
    ];
    for (routine_panics, panicking) in cases {
        let log = Log::default();
        let maker = Maker {
            log: &log,
            panicking,
        };
        let value = Box::pin(Routine {
            pinned: maker.noisy("pinned"),
            unpinned: maker.noisy("unpinned"),
            routine_panics,
        });
        let pinned_at = address(&value.pinned);

        let unwound = panics(|| drop(value));
        assert_eq!(unwound, routine_panics || panicking.is_some());
        assert_eq!(log.names(), ["routine", "pinned", "unpinned"]);
        assert_eq!(log.dropped_at("routine"), pinned_at);
        assert_eq!(log.dropped_at("pinned"), pinned_at);
        log.dropped_at("unpinned");
    }
}
