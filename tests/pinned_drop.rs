//! Drop routines written with `#[pinned_drop]`: when they run, what they receive, and how
//! `self` and `Self` read inside them, under the strictest lints a user might turn on.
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

use std::cell::RefCell;
use std::fmt::{Debug, Display};
use std::marker::PhantomPinned;
use std::pin::{pin, Pin};

use kelvane::{kelvane, pinned_drop};

thread_local! {
    static LOG: RefCell<Vec<String>> = const { RefCell::new(Vec::new()) };
}

/// Appends `entry` to this thread's log.
fn log(entry: &str) {
    LOG.with(|log| log.borrow_mut().push(entry.to_owned()));
}

/// Empties this thread's log and returns what it held.
fn take_log() -> Vec<String> {
    LOG.with(RefCell::take)
}

/// A field that logs its name when it is dropped.
struct Noisy(&'static str);

impl Drop for Noisy {
    fn drop(&mut self) {
        log(self.0);
    }
}

#[kelvane(PinnedDrop)]
struct Tracked {
    #[pin]
    pinned: Noisy,
    unpinned: Noisy,
    #[pin]
    _pin: PhantomPinned,
}

impl Tracked {
    const fn new() -> Self {
        Self {
            pinned: Noisy("pinned field"),
            unpinned: Noisy("unpinned field"),
            _pin: PhantomPinned,
        }
    }
}

#[pinned_drop]
impl PinnedDrop for Tracked {
    fn drop(self: Pin<&mut Self>) {
        let this = self.project();
        let _: Pin<&mut Noisy> = this.pinned;
        let _: &mut Noisy = this.unpinned;
        log(&format!("routine at {:p}", this.unpinned));
    }
}

#[test]
fn routine_runs_once_per_drop_in_place_and_before_the_fields() {
    let boxed = Box::pin(Tracked::new());
    let at = format!("routine at {:p}", &boxed.unpinned);
    drop(boxed);
    assert_eq!(take_log(), [at.as_str(), "pinned field", "unpinned field"]);

    let values = vec![Tracked::new(), Tracked::new()];
    let at: Vec<String> = values
        .iter()
        .map(|value| format!("routine at {:p}", &value.unpinned))
        .collect();
    drop(values);
    let mut expected = Vec::new();
    for at in &at {
        expected.extend([at.as_str(), "pinned field", "unpinned field"]);
    }
    assert_eq!(take_log(), expected);

    std::mem::forget(Tracked::new());
    assert!(take_log().is_empty());
}

#[kelvane(PinnedDrop)]
struct Tagged<'a, T: Display, const N: usize>
where
    [T; N]: Clone,
{
    label: &'a str,
    #[pin]
    items: [T; N],
}

impl<T: Display, const N: usize> Tagged<'_, T, N>
where
    [T; N]: Clone,
{
    const KIND: &'static str = "tagged";

    fn describe(this: &Pin<&mut Self>) -> String {
        let items: Vec<String> = this.items.iter().map(ToString::to_string).collect();
        format!("{}[{}]", this.label, items.join(","))
    }
}

// The routine names the impl's lifetime, so `single_use_lifetimes` finds it used twice, as in
// a `Drop` impl written by hand.
#[pinned_drop]
impl<'a, T: Display, const N: usize> PinnedDrop for Tagged<'a, T, N>
where
    [T; N]: Clone,
{
    fn drop(self: Pin<&mut Self>) {
        let Self { label, items } = &*self;
        let label: &'a str = label;
        let copy: [T; N] = items.clone();
        log(&format!(
            "{} {} {label} {}",
            Self::KIND,
            Self::describe(&self),
            copy.len()
        ));
        assert_eq!(Self::KIND, "tagged");
        assert_eq!(size_of::<Self>(), size_of::<(&str, [T; N])>());
        log(&format!("{} {}", Self::KIND, self.label));
    }
}

#[test]
fn generic_routine_sees_bounds_constants_and_methods_of_its_type() {
    drop(Tagged {
        label: "ab",
        items: [1_u8, 2, 3],
    });
    assert_eq!(take_log(), ["tagged ab[1,2,3] ab 3", "tagged ab"]);
}

#[kelvane(PinnedDrop, project = SideProj)]
enum Side<T: Debug> {
    Left {
        #[pin]
        value: T,
        tag: u8,
    },
    Right(u8),
}

#[pinned_drop]
impl<T: Debug> PinnedDrop for Side<T> {
    fn drop(self: Pin<&mut Self>) {
        // In macro tokens, `Self` names the variants in patterns as well.
        let tuple = matches!(*self, Self::Right(_));
        let braced = matches!(*self, Self::Left { tag: 4, .. });
        log(&format!("matched {tuple} {braced}"));
        if let Self::Right(n) = &*self {
            log(&format!("right {n}"));
        }
        if let SideProj::Left { value, tag } = self.project() {
            let value: Pin<&mut T> = value;
            log(&format!("left {value:?} {tag}"));
        }
    }
}

#[test]
fn enum_routine_matches_and_projects_each_variant() {
    drop(Side::Left { value: "x", tag: 4 });
    drop(Side::<()>::Right(9));
    assert_eq!(
        take_log(),
        [
            "matched false true",
            "left \"x\" 4",
            "matched true false",
            "right 9"
        ]
    );
}

#[kelvane(PinnedDrop)]
#[derive(Debug)]
struct Plain {
    value: u8,
}

impl Plain {
    const NAME: &'static str = "plain";
}

#[pinned_drop]
impl PinnedDrop for Plain {
    fn drop(self: Pin<&mut Self>) {
        let Self { value } = &*self;
        let read = || self.value + *value;
        log(&format!("{} {}", Self::NAME, read()));
        assert_eq!(self.value, 5, "{} saw {}", Self::NAME, self.value);
        // A `self::` path in macro tokens names the module, not the receiver.
        #[allow(unused_qualifications)]
        let name = format!("{}!", self::Plain::NAME);
        assert_eq!(name, "plain!");
        let values = vec![self.value; 2];
        macro_rules! doubled {
            () => {
                self.value * 2
            };
        }
        log(&format!("{values:?} {}", doubled!()));
        // A format string captures the receiver, beside a local of the user's.
        let name = Self::NAME;
        log(&format!("{self:?} {name} {{self}}"));
        let consume = move || self.value + 1;
        log(&format!("moved {}", consume()));
    }
}

#[test]
fn self_reads_through_patterns_closures_and_macros() {
    drop(Plain { value: 5 });
    assert_eq!(
        take_log(),
        [
            "plain 10",
            "[5, 5] 10",
            "Plain { value: 5 } plain {self}",
            "moved 6"
        ]
    );
}

/// Emits the items it is given, so that a body can hold items written inside a macro call.
macro_rules! items {
    ($($item:item)*) => {
        $($item)*
    };
}

#[pinned_drop]
impl PinnedDrop for Outer {
    fn drop(self: Pin<&mut Self>) {
        struct Inner {
            value: u8,
        }

        impl Inner {
            const NAME: &'static str = "inner";

            const fn new(value: u8) -> Self {
                Self { value }
            }

            fn describe(&self) -> String {
                format!("{} {}", Self::NAME, self.value)
            }
        }

        fn twice(inner: &Inner) -> String {
            let described = inner.describe();
            format!("{described} {described}")
        }

        items! {
            struct Probe;

            impl Probe {
                const NAME: &'static str = "probe";

                const fn name(&self) -> &'static str {
                    let _ = self;
                    Self::NAME
                }
            }
        }

        // Items without a function in a macro call keep their own `Self` too.
        items! {
            struct Tag;

            impl Tag {
                const NAME: &'static str = "tag";
                const OWN_NAME: &'static str = Self::NAME;
            }
        }

        log(&twice(&Inner::new(self.value)));
        log(&format!(
            "{} {} {}",
            Probe.name(),
            Tag::OWN_NAME,
            Self::NAME
        ));
    }
}

#[kelvane(PinnedDrop)]
struct Outer {
    value: u8,
}

impl Outer {
    const NAME: &'static str = "outer";
}

#[test]
fn nested_items_keep_their_own_self() {
    drop(Outer { value: 3 });
    assert_eq!(take_log(), ["inner 3 inner 3", "probe tag outer"]);
}

#[kelvane(PinnedDrop)]
struct Counted {
    #[pin]
    count: u32,
    #[pin]
    _pin: PhantomPinned,
}

#[pinned_drop]
impl PinnedDrop for Counted {
    /// Bumps the count through one projection and reads it back through another.
    #[inline]
    #[track_caller]
    fn drop(mut self: Pin<&mut Self>) {
        let this = self.as_mut().project();
        let count: Pin<&mut u32> = this.count;
        *count.get_mut() += 1;
        log(&format!("count {}", self.as_mut().project().count));
    }
}

#[test]
fn mut_receiver_reprojects_with_attributes_on_drop() {
    {
        let _counted = pin!(Counted {
            count: 41,
            _pin: PhantomPinned,
        });
    }
    assert_eq!(take_log(), ["count 42"]);
}

/// Writes a `#[pinned_drop]` impl for a type handed over as a type fragment, with a receiver
/// typed by a fragment too.
macro_rules! logging_drop {
    ($ty:ty, $receiver:ty) => {
        #[pinned_drop]
        impl PinnedDrop for $ty {
            fn drop(self: $receiver) {
                log(&format!("from a macro {}", self.value));
            }
        }
    };
}

#[kelvane(PinnedDrop)]
struct FromMacro {
    value: u8,
}

logging_drop!(FromMacro, Pin<&mut Self>);

/// Writes a `#[pinned_drop]` impl around a routine handed over whole, or around a body and the
/// receiver's name, each as a fragment.
macro_rules! fragment_drop {
    (routine $ty:ty, $routine:item) => {
        #[pinned_drop]
        impl PinnedDrop for $ty {
            $routine
        }
    };
    (body $ty:ty, $receiver:ident, $body:block) => {
        #[pinned_drop]
        impl PinnedDrop for $ty {
            fn drop($receiver: Pin<&mut Self>) $body
        }
    };
}

#[kelvane(PinnedDrop)]
struct FromRoutine {
    value: u8,
}

fragment_drop!(
    routine FromRoutine,
    fn drop(self: Pin<&mut Self>) {
        log(&format!("routine {}", self.value));
    }
);

#[kelvane(PinnedDrop)]
struct FromBody {
    value: u8,
}

fragment_drop!(body FromBody, self, {
    log(&format!("body {}", self.value));
});

#[test]
fn impl_written_by_a_macro_accepts_type_fragments() {
    drop(FromMacro { value: 8 });
    drop(FromRoutine { value: 9 });
    drop(FromBody { value: 10 });
    assert_eq!(take_log(), ["from a macro 8", "routine 9", "body 10"]);
}

#[kelvane(PinnedDrop)]
struct Spelled {
    value: u8,
}

#[pinned_drop]
impl r#PinnedDrop for Spelled {
    /// Deprecated, which rustc would refuse on a method of a trait impl.
    #[deprecated = "not to be called"]
    #[cfg_attr(test, cfg(test))]
    #[r#cfg(test)]
    #[r#inline]
    fn r#drop(self: r#Pin<&mut Self>) {
        log(&format!("spelled {}", self.value));
    }
}

#[test]
fn raw_names_and_attributes_that_keep_the_routine() {
    drop(Spelled { value: 1 });
    assert_eq!(take_log(), ["spelled 1"]);
}

#[kelvane(PinnedDrop)]
struct Traced<T: Debug> {
    value: T,
}

#[pinned_drop]
impl<T: Debug> PinnedDrop for Traced<T> {
    #[track_caller]
    fn drop(self: Pin<&mut Self>) {
        log(&format!(
            "{:?} {}",
            self.value,
            std::panic::Location::caller().file()
        ));
    }
}

#[test]
fn tracked_routine_of_a_generic_type_is_called_from_the_users_file() {
    drop(Traced { value: 1 });
    assert_eq!(take_log(), [format!("1 {}", file!())]);
}

#[kelvane(PinnedDrop)]
struct Strict {
    value: u8,
}

/// Forbids `deprecated` and `unused_attributes` around a routine that is not deprecated but has
/// a `cfg_attr`: the expansion allows nothing that the `forbid` would refuse to lift. The
/// routine's expectation is met once, by its body.
mod strict {
    #![forbid(deprecated, unused_attributes)]

    use std::pin::Pin;

    use kelvane::pinned_drop;

    use super::{log, Strict};

    #[pinned_drop]
    impl PinnedDrop for Strict {
        #[expect(unused_variables, reason = "a binding that the routine leaves unused")]
        #[cfg_attr(all(), inline)]
        fn drop(self: Pin<&mut Self>) {
            let unused = ();
            log(&format!("strict {}", self.value));
        }
    }
}

#[test]
fn routine_in_a_module_that_forbids_deprecated() {
    drop(Strict { value: 2 });
    assert_eq!(take_log(), ["strict 2"]);
}

#[kelvane(PinnedDrop)]
struct Bare {
    value: u8,
}

/// A module without the prelude: the expansion needs nothing that only the prelude brings.
mod without_prelude {
    #![no_implicit_prelude]

    use ::kelvane::pinned_drop;
    use ::std::format;
    use ::std::pin::Pin;

    use super::{log, Bare};

    #[pinned_drop]
    impl PinnedDrop for Bare {
        #[cfg(not(any()))]
        fn drop(self: Pin<&mut Self>) {
            log(&format!("bare {}", self.value));
        }
    }
}

#[test]
fn routine_in_a_module_without_the_prelude() {
    drop(Bare { value: 3 });
    assert_eq!(take_log(), ["bare 3"]);
}

/// Names a type through a projection with a lifetime, as generic code does.
trait Family<'a> {
    type Member;
}

impl Family<'_> for () {
    type Member = Projected;
}

/// Names a type through a projection.
trait Identity {
    type Is;
}

impl<T> Identity for T {
    type Is = T;
}

#[kelvane(PinnedDrop)]
struct Projected {
    #[pin]
    value: u8,
    label: &'static str,
}

impl Projected {
    const KIND: &'static str = "projected";
}

#[pinned_drop]
impl PinnedDrop for <() as Family<'_>>::Member {
    fn drop(self: Pin<&mut Self>) {
        let Self { value, label } = &*self;
        let this: &Self = &self;
        log(&format!("{} {label} {value} {}", Self::KIND, this.value));
    }
}

#[kelvane(PinnedDrop, project = ChoiceProj)]
enum Choice {
    Named { value: u8 },
    Tuple(#[pin] u8),
}

#[pinned_drop]
impl PinnedDrop for <Choice as Identity>::Is {
    fn drop(self: Pin<&mut Self>) {
        match &*self {
            Self::Named { value } => log(&format!("named {value}")),
            Self::Tuple(value) => log(&format!("tuple {value}")),
        }
    }
}

#[kelvane(PinnedDrop)]
struct Aliased {
    value: u8,
}

/// A qualified self type behind an alias, which the impl's tokens do not show.
type AliasedSelf = <Aliased as Identity>::Is;

#[pinned_drop]
impl PinnedDrop for AliasedSelf {
    fn drop(self: Pin<&mut Self>) {
        log(&format!("aliased {}", self.value));
    }
}

#[test]
fn routine_of_a_qualified_self_type_reads_self_in_patterns() {
    drop(Projected {
        value: 2,
        label: "x",
    });
    drop(Choice::Named { value: 3 });
    drop(Choice::Tuple(4));
    drop(Aliased { value: 5 });
    assert_eq!(
        take_log(),
        ["projected x 2 2", "named 3", "tuple 4", "aliased 5"]
    );
}

/// A callback that a routine recognizes.
const fn signal() {}

#[kelvane(PinnedDrop)]
enum Reading<T: Into<u32> + Copy> {
    Low(T),
    High(T, fn()),
}

impl<T: Into<u32> + Copy> Reading<T> {
    const LIMIT: u32 = 3;
}

#[pinned_drop]
impl<T: Into<u32> + Copy> PinnedDrop for Reading<T> {
    fn drop(self: Pin<&mut Self>) {
        let value: u32 = match *self {
            Self::Low(value) | Self::High(value, _) => value.into(),
        };
        // A guard that compares with `<` ends at its `=>`; the next arms are patterns.
        match *self {
            Self::Low(_) if value < Self::LIMIT => log("low below"),
            Self::Low(_) => log("low"),
            Self::High(..) if value < 5 => {
                // A function pointer type in macro tokens declares no function.
                assert!(
                    matches!(*self, Self::High(_, callback) if std::ptr::fn_addr_eq(callback, signal as fn()))
                );
                log("high below");
            }
            Self::High(..) => log("high"),
        }
    }
}

#[test]
fn guards_and_pointer_types_read_as_expressions() {
    drop(Reading::Low(1_u8));
    drop(Reading::Low(5_u8));
    drop(Reading::High(2_u8, signal));
    drop(Reading::High(9_u8, signal));
    assert_eq!(take_log(), ["low below", "low", "high below", "high"]);
}

#[kelvane(PinnedDrop)]
struct Borrowing<'a> {
    name: &'a str,
}

#[pinned_drop]
impl PinnedDrop for Borrowing<'_> {
    fn drop(self: Pin<&mut Self>) {
        // `Self` has the lifetime that the header elides, not one of the function type's own.
        let release: fn(Self) = std::mem::forget;
        let _ = release;
        log(self.name);
    }
}

#[kelvane(PinnedDrop)]
struct Quiet {
    value: u8,
}

impl Family<'_> for u8 {
    type Member = Quiet;
}

/// A routine that names no `Self`: the lifetime that its self type elides, named in the routine,
/// is used once there, and `single_use_lifetimes` says nothing.
#[pinned_drop]
impl PinnedDrop for <u8 as Family<'_>>::Member {
    fn drop(self: Pin<&mut Self>) {
        log(&format!("quiet {}", self.value));
    }
}

#[test]
fn routine_names_the_lifetime_that_its_header_elides() {
    drop(Borrowing { name: "borrowing" });
    drop(Quiet { value: 6 });
    assert_eq!(take_log(), ["borrowing", "quiet 6"]);
}

#[kelvane(PinnedDrop)]
struct Lender<'b> {
    name: &'b str,
}

#[pinned_drop]
impl<'b> PinnedDrop for Lender<'b> {
    /// A lifetime of the routine's own, which its receiver and body name.
    fn drop<'a>(self: Pin<&'a mut Self>) {
        let this: &'a Lender<'b> = self.into_ref().get_ref();
        log(this.name);
    }
}

#[test]
fn routine_names_a_lifetime_of_its_own() {
    drop(Lender { name: "lender" });
    assert_eq!(take_log(), ["lender"]);
}
