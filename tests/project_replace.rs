//! `project_replace`: unpinned fields move out, pinned fields are dropped in place in declaration
//! order, the replacement lands, and all of it holds when a pinned field's destructor panics.

use std::marker::PhantomData;
use std::pin::{pin, Pin};

use kelvane::kelvane;

#[path = "support/drop_log.rs"]
mod drop_log;

use drop_log::{address, panics, Log, Noisy};

#[kelvane(project_replace)]
struct Four<'log> {
    #[pin]
    a: Noisy<'log>,
    b: Noisy<'log>,
    #[pin]
    c: Noisy<'log>,
    #[pin]
    d: Noisy<'log>,
}

impl<'log> Four<'log> {
    fn new(log: &'log Log, names: [&'static str; 4]) -> Self {
        let [a, b, c, d] = names.map(|name| Noisy::new(log, name));
        Self { a, b, c, d }
    }

    fn names(self: Pin<&Self>) -> [&'static str; 4] {
        let this = self.project_ref();
        [this.a.name, this.b.name, this.c.name, this.d.name]
    }

    fn pinned_addresses(self: Pin<&Self>) -> [usize; 3] {
        let this = self.project_ref();
        [&*this.a, &*this.c, &*this.d].map(address)
    }
}

/// Fields named like the locals of the generated methods, which they must not disturb.
#[kelvane(project_replace)]
struct Shadowing<'log> {
    #[pin]
    __guard: Noisy<'log>,
    #[pin]
    __result: Noisy<'log>,
    __self_ptr: Noisy<'log>,
    __replacement: Noisy<'log>,
}

impl<'log> Shadowing<'log> {
    fn new(log: &'log Log, names: [&'static str; 4]) -> Self {
        let [__guard, __result, __self_ptr, __replacement] =
            names.map(|name| Noisy::new(log, name));
        Self {
            __guard,
            __result,
            __self_ptr,
            __replacement,
        }
    }
}

#[test]
fn fields_named_like_the_generated_locals() {
    let log = Log::default();
    let mut value = pin!(Shadowing::new(&log, ["a", "b", "c", "d"]));
    let owned = value
        .as_mut()
        .project_replace(Shadowing::new(&log, ["a2", "b2", "c2", "d2"]));
    assert_eq!(log.names(), ["a", "b"]);
    assert_eq!(
        (owned.__self_ptr.name, owned.__replacement.name),
        ("c", "d")
    );
    let this = value.as_ref().project_ref();
    assert_eq!((this.__guard.name, this.__result.name), ("a2", "b2"));
}

#[test]
fn a_struct_moves_unpinned_fields_out_and_drops_pinned_ones_in_place() {
    let log = Log::default();
    let mut value = pin!(Four::new(&log, ["a", "b", "c", "d"]));
    let pinned_addresses = value.as_ref().pinned_addresses();

    let owned = value
        .as_mut()
        .project_replace(Four::new(&log, ["a2", "b2", "c2", "d2"]));
    assert_eq!(log.names(), ["a", "c", "d"]);
    let dropped_at = ["a", "c", "d"].map(|name| log.dropped_at(name));
    assert_eq!(dropped_at, pinned_addresses);
    assert_eq!(value.as_ref().names(), ["a2", "b2", "c2", "d2"]);
    assert_eq!(value.as_ref().pinned_addresses(), pinned_addresses);

    let _: PhantomData<Noisy<'_>> = owned.a;
    assert_eq!(owned.b.name, "b");
    drop(owned);
    assert_eq!(log.names(), ["a", "c", "d", "b"]);
}

trait Named {
    fn name(&self) -> &'static str;
}

impl Named for Noisy<'_> {
    fn name(&self) -> &'static str {
        self.name
    }
}

#[kelvane(project_replace = PairOwn)]
struct Pair<T, U>(#[pin] T, U)
where
    T: Named,
    U: Named;

#[test]
fn a_named_owned_projection_of_a_tuple_struct() {
    let log = Log::default();
    let mut value = pin!(Pair(
        Noisy::new(&log, "pinned"),
        Noisy::new(&log, "unpinned")
    ));
    let PairOwn(pinned, unpinned) = value.as_mut().project_replace(Pair(
        Noisy::new(&log, "pinned2"),
        Noisy::new(&log, "unpinned2"),
    ));
    let _: PhantomData<Noisy<'_>> = pinned;
    assert_eq!((log.names(), unpinned.name()), (vec!["pinned"], "unpinned"));
    let this = value.as_ref().project_ref();
    assert_eq!((this.0.name(), this.1.name()), ("pinned2", "unpinned2"));
}

/// A last field that may be unsized: `project_replace` exists where it is `Sized`.
#[kelvane(project_replace)]
struct Packet<T: ?Sized> {
    #[pin]
    head: u8,
    tail: T,
}

#[test]
fn an_unsized_last_field_replaces_where_it_is_sized_and_projects_everywhere() {
    let log = Log::default();
    let mut sized = pin!(Packet {
        head: 1,
        tail: [Noisy::new(&log, "a"), Noisy::new(&log, "b")],
    });
    let old = sized.as_mut().project_replace(Packet {
        head: 2,
        tail: [Noisy::new(&log, "c"), Noisy::new(&log, "d")],
    });
    assert!(log.names().is_empty());
    assert_eq!(old.tail.map(|noisy| noisy.name), ["a", "b"]);
    assert_eq!(log.names(), ["a", "b"]);

    let mut boxed: Pin<Box<Packet<[u8]>>> = Box::pin(Packet {
        head: 3,
        tail: [4, 5],
    });
    let this = boxed.as_mut().project();
    let _: Pin<&mut u8> = this.head;
    this.tail[1] = 6;
    assert_eq!(boxed.as_ref().project_ref().tail, [4, 6]);
}

#[kelvane(project_replace = StateOwn)]
enum State<'log> {
    Running {
        #[pin]
        task: Noisy<'log>,
        label: Noisy<'log>,
    },
    Done(Noisy<'log>),
    Empty,
}

impl State<'_> {
    fn describe(self: Pin<&Self>) -> String {
        match &*self {
            State::Running { task, label } => format!("running {} {}", task.name, label.name),
            State::Done(output) => format!("done {}", output.name),
            State::Empty => String::from("empty"),
        }
    }
}

/// What the owned projection of an enum holds: the unpinned values moved out.
fn describe_owned(owned: &StateOwn<'_>) -> String {
    match owned {
        StateOwn::Running {
            task: PhantomData,
            label,
        } => format!("running {}", label.name),
        StateOwn::Done(output) => format!("done {}", output.name),
        StateOwn::Empty => String::from("empty"),
    }
}

#[test]
fn an_enum_takes_the_unpinned_values_of_the_variant_it_replaces() {
    let log = Log::default();
    let state = |variant| match variant {
        "running" => State::Running {
            task: Noisy::new(&log, "task"),
            label: Noisy::new(&log, "label"),
        },
        "done" => State::Done(Noisy::new(&log, "output")),
        _ => State::Empty,
    };
    // (old, replacement, dropped in place, owned projection, value afterwards)
    let cases: [(_, _, &[&str], _, _); 4] = [
        ("running", "done", &["task"], "running label", "done output"),
        ("done", "empty", &[], "done output", "empty"),
        ("empty", "running", &[], "empty", "running task label"),
        (
            "running",
            "running",
            &["task"],
            "running label",
            "running task label",
        ),
    ];
    for (old, replacement, dropped, owned, after) in cases {
        let mut value = Box::pin(state(old));
        let taken = value.as_mut().project_replace(state(replacement));
        assert_eq!(log.names(), dropped, "replacing {old} with {replacement}");
        assert_eq!(describe_owned(&taken), owned);
        assert_eq!(value.as_ref().describe(), after);
        drop((taken, value));
        log.clear();
    }
}

#[test]
fn a_panicking_pinned_destructor_still_drops_everything_once_and_lands_the_replacement() {
    // (the field whose destructor panics, the drops up to the end of `project_replace`)
    let cases = [
        ("a", ["a", "c", "d", "b"]),
        ("c", ["a", "c", "d", "b"]),
        ("d", ["a", "c", "d", "b"]),
    ];
    for (panicking, dropped) in cases {
        let log = Log::default();
        let noisy = |name| {
            if name == panicking {
                Noisy::panicking(&log, name)
            } else {
                Noisy::new(&log, name)
            }
        };
        let mut value = Box::pin(Four {
            a: noisy("a"),
            b: noisy("b"),
            c: noisy("c"),
            d: noisy("d"),
        });
        let pinned_addresses = value.as_ref().pinned_addresses();

        let replacement = Four::new(&log, ["a2", "b2", "c2", "d2"]);
        assert!(
            panics(|| drop(value.as_mut().project_replace(replacement))),
            "the destructor of `{panicking}` panicked"
        );
        assert_eq!(log.names(), dropped, "with `{panicking}` panicking");
        let dropped_at = ["a", "c", "d"].map(|name| log.dropped_at(name));
        assert_eq!(dropped_at, pinned_addresses);
        assert_eq!(value.as_ref().names(), ["a2", "b2", "c2", "d2"]);

        drop(value);
        assert_eq!(
            log.sorted_names(),
            ["a", "a2", "b", "b2", "c", "c2", "d", "d2"]
        );
    }
}

#[test]
fn a_panicking_pinned_destructor_in_an_enum_variant() {
    let log = Log::default();
    let mut value = Box::pin(State::Running {
        task: Noisy::panicking(&log, "task"),
        label: Noisy::new(&log, "label"),
    });
    let replacement = State::Done(Noisy::new(&log, "output"));
    assert!(panics(|| drop(value.as_mut().project_replace(replacement))));
    assert_eq!(log.names(), ["task", "label"]);
    assert_eq!(value.as_ref().describe(), "done output");
    drop(value);
    assert_eq!(log.names(), ["task", "label", "output"]);
}
