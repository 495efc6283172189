//! Projected items of many shapes and every argument combination, for the crates that compile
//! them under strict lints, without `std`, and without `unsafe` code.

use core::cell::Cell;
use core::marker::{PhantomData, PhantomPinned};
use core::pin::{pin, Pin};

use kelvane::{kelvane, pinned_drop};

/// A struct without arguments and without generic parameters.
#[kelvane]
#[derive(Debug)]
pub struct Plain {
    /// A pinned field that is `!Unpin`.
    #[pin]
    pub pinned: PhantomPinned,
    /// An unpinned field.
    pub count: u32,
}

/// Every projection named, with lifetimes, a default, a const parameter and a where clause.
#[kelvane(project = NamedProj, project_ref = NamedProjRef, project_replace = NamedOwn)]
#[derive(Debug)]
pub struct Named<'a, 'b: 'a, T, U = u32, const N: usize = 2>
where
    T: Copy + Into<u32>,
{
    /// A pinned array.
    #[pin]
    pub array: [T; N],
    /// A reference.
    pub borrowed: &'a U,
    /// A reference that outlives `borrowed`.
    pub longer: &'b str,
}

/// A tuple struct with an unnamed owned projection and a trailing comma in its where clause.
#[kelvane(project_replace)]
#[derive(Debug)]
pub struct Tuple<T>(#[pin] pub T, pub u32)
where
    T: Default;

/// An unsized pinned field after a lifetime parameter, a higher-ranked bound, and a field type
/// that declares the lifetime `'pin`.
#[kelvane(project_ref = TailProjRef)]
#[derive(Debug)]
pub struct Tail<'a, F, T: ?Sized>
where
    F: for<'x> Fn(&'x str) -> usize,
{
    /// A label.
    pub label: &'a str,
    /// Measures the label.
    pub measure: F,
    /// Trims the label.
    pub trim: for<'pin> fn(&'pin str) -> &'pin str,
    /// The unsized tail.
    #[pin]
    pub tail: T,
}

/// Trait objects that take their default lifetimes: a pinned unsized tail, and a reference.
#[kelvane(project = ObjectProj)]
#[derive(Debug)]
pub struct Object<'a> {
    /// What the tail is about.
    pub label: &'a dyn core::fmt::Debug,
    /// The unsized tail, `dyn Debug + 'static`.
    #[pin]
    pub tail: dyn core::fmt::Debug,
}

/// The fields of `object`, projected with the lifetimes of the item's own field types.
#[must_use]
pub fn object_fields<'p>(
    object: Pin<&'p mut Object<'_>>,
) -> (
    &'p dyn core::fmt::Debug,
    Pin<&'p mut (dyn core::fmt::Debug + 'static)>,
) {
    let ObjectProj { label, tail } = object.project();
    (*label, tail)
}

/// The label's measure and the unsized tail, from a shared projection passed by value and used
/// twice, whatever its field types are.
fn measured_tail<'p, F, T: ?Sized>(this: TailProjRef<'p, '_, F, T>) -> (usize, Pin<&'p T>)
where
    F: for<'x> Fn(&'x str) -> usize,
{
    let again = this;
    ((this.measure)((this.trim)(this.label)), again.tail)
}

/// A struct that declares the lifetime `'pin` and names itself in a field type.
#[kelvane(project = NodeProj)]
#[derive(Debug)]
pub struct Node<'pin, T> {
    /// The value.
    #[pin]
    pub value: T,
    /// The next node.
    pub next: Option<&'pin Self>,
}

/// Pinned fields whose types differ only in their lifetimes.
#[kelvane(project_ref = BorrowsProjRef)]
#[derive(Debug)]
pub struct Borrows<'a, 'b, T: ?Sized> {
    /// A reference for `'a`.
    #[pin]
    pub first: &'a T,
    /// A reference for `'b`.
    #[pin]
    pub second: &'b T,
}

/// `Unpin` exactly when the including crate's `UnsafeUnpin` implementation says so, which an
/// unpinned `PhantomPinned` does not change: no warning.
#[kelvane(UnsafeUnpin, project = CustomProj)]
#[derive(Debug)]
pub struct Custom<T> {
    /// A pinned field.
    #[pin]
    pub pinned: T,
    /// An unpinned field.
    pub unpinned: u32,
    /// An unpinned marker.
    pub marker: PhantomPinned,
}

/// Never `Unpin`, which an unpinned `PhantomPinned` does not change: no warning.
#[kelvane(!Unpin)]
#[derive(Debug)]
pub struct Never<T>(#[pin] pub T, pub PhantomPinned);

/// An unpinned `PhantomPinned` on purpose, its warning allowed on the item.
#[kelvane]
#[allow(deprecated)]
#[derive(Debug)]
pub struct Unanchored {
    /// A pinned field.
    #[pin]
    pub pinned: u8,
    /// Keeps nothing from `Unpin`.
    pub marker: PhantomPinned,
}

/// Unpinned `PhantomPinned`s on purpose, their warnings allowed on a field and on a variant.
#[kelvane(project = UnanchoredStateProj)]
#[derive(Debug)]
pub enum UnanchoredState {
    /// Allowed on the field.
    Field(#[allow(deprecated)] PhantomPinned),
    /// Allowed on the variant.
    #[allow(deprecated)]
    Variant {
        /// Keeps nothing from `Unpin`.
        marker: PhantomPinned,
    },
}

/// A last field that may be unsized: `project_replace` exists where it is `Sized`.
#[kelvane(project_replace = PacketOwn)]
#[derive(Debug)]
pub struct Packet<T: ?Sized> {
    /// A pinned header.
    #[pin]
    pub head: u8,
    /// The tail.
    pub tail: T,
}

/// Counts its drops in `drops`.
#[kelvane(PinnedDrop)]
#[derive(Debug)]
pub struct Droppy<'a, T> {
    /// A pinned field.
    #[pin]
    pub pinned: T,
    /// The drop counter.
    pub drops: &'a Cell<u32>,
}

#[pinned_drop]
impl<T> PinnedDrop for Droppy<'_, T> {
    fn drop(self: Pin<&mut Self>) {
        let this = self.project();
        this.drops.set(this.drops.get() + 1);
    }
}

/// An enum with every kind of variant and every projection named.
#[kelvane(
    !Unpin,
    project = StateProj,
    project_ref = StateProjRef,
    project_replace = StateOwn
)]
#[derive(Debug)]
pub enum State<T> {
    /// Named fields.
    Running {
        /// A pinned field.
        #[pin]
        task: T,
        /// An unpinned field.
        polls: u32,
    },
    /// Tuple fields.
    Done(u32),
    /// No fields.
    Empty,
    /// Empty braces.
    Braces {},
}

/// An enum with a drop routine, in `UnsafeUnpin` mode.
#[kelvane(PinnedDrop, UnsafeUnpin, project = GuardedProj)]
#[derive(Debug)]
pub enum Guarded<'a, T> {
    /// Counts its drops.
    Counting {
        /// A pinned field.
        #[pin]
        value: T,
        /// The drop counter.
        drops: &'a Cell<u32>,
    },
    /// No fields.
    Idle(),
}

#[pinned_drop]
impl<T> PinnedDrop for Guarded<'_, T> {
    fn drop(self: Pin<&mut Self>) {
        if let GuardedProj::Counting { drops, .. } = self.project() {
            drops.set(drops.get() + 1);
        }
    }
}

/// An enum without projection names.
#[kelvane]
#[derive(Debug)]
pub enum Anonymous<T> {
    /// A pinned field.
    Pinned(#[pin] T),
    /// No fields.
    Nothing,
}

/// Fields named like the bindings of the generated patterns, which their patterns write shorthand.
#[kelvane(project = BindingsProj, project_ref = BindingsProjRef, project_replace = BindingsOwn)]
#[derive(Debug)]
pub enum Bindings {
    /// Each field named like its own binding.
    Own {
        /// A pinned field.
        #[pin]
        __field0: u8,
        /// An unpinned field.
        __field1: u8,
    },
    /// Each field named like the other's binding.
    Swapped {
        /// A pinned field.
        #[pin]
        __field1: u8,
        /// An unpinned field.
        __field0: u8,
    },
}

/// A private struct.
#[kelvane]
#[derive(Debug)]
struct Private(#[pin] u32);

/// Uses the projections of every item above.
///
/// # Panics
///
/// When a projection reaches the wrong value, or a drop routine runs too often or too rarely.
pub fn exercise() {
    structs();
    unpin_modes_and_drop_routines();
    enums();
}

fn structs() {
    let mut plain = pin!(Plain {
        pinned: PhantomPinned,
        count: 1,
    });
    let this = plain.as_mut().project();
    let _: Pin<&mut PhantomPinned> = this.pinned;
    *this.count += 1;
    assert_eq!(*plain.as_ref().project_ref().count, 2);

    let mut named = pin!(Named::<'_, '_, u8> {
        array: [1, 2],
        borrowed: &1,
        longer: "longer",
    });
    let NamedProj {
        array,
        borrowed,
        longer,
    } = named.as_mut().project();
    array.get_mut()[0] = 5;
    assert_eq!((**borrowed, *longer), (1, "longer"));
    let NamedOwn {
        array: PhantomData,
        borrowed,
        longer,
    } = named.as_mut().project_replace(Named {
        array: [3, 4],
        borrowed: &2,
        longer: "",
    });
    let NamedProjRef { array, .. } = named.as_ref().project_ref();
    assert_eq!((*borrowed, longer, *array), (1, "longer", [3, 4]));

    let mut tuple = pin!(Tuple(7_u8, 8));
    let owned = tuple.as_mut().project_replace(Tuple(9, 10));
    assert_eq!(owned.1, 8);
    let this = tuple.as_ref().project_ref();
    assert_eq!((*this.0, *this.1), (9, 10));

    let item: &Tail<'_, _, [u32]> = &Tail {
        label: " sum",
        measure: str::len,
        trim: str::trim,
        tail: [1, 2, 3],
    };
    let TailProjRef {
        label,
        measure,
        trim,
        tail,
    } = Pin::new(item).project_ref();
    assert_eq!((measure(trim(label)), tail.iter().sum::<u32>()), (3, 6));
    let (measure, tail) = measured_tail(Pin::new(item).project_ref());
    assert_eq!((measure, tail.len()), (3, 3));

    let text = "first second";
    let borrows = pin!(Borrows {
        first: &text[..5],
        second: "second",
    });
    let BorrowsProjRef { first, second } = borrows.as_ref().project_ref();
    assert_eq!((*first, *second), ("first", "second"));

    let first = Node {
        value: 1,
        next: None,
    };
    let mut second = pin!(Node {
        value: 2,
        next: Some(&first),
    });
    let NodeProj { value, next } = second.as_mut().project();
    assert_eq!(*value + next.map_or(0, |node| node.value), 3);

    let mut unanchored = Unanchored {
        pinned: 1,
        marker: PhantomPinned,
    };
    *Pin::new(&mut unanchored).project().pinned += 1;
    assert_eq!(unanchored.pinned, 2);

    let mut packet = pin!(Packet {
        head: 1,
        tail: [2_u8, 3],
    });
    let PacketOwn { head, tail } = packet.as_mut().project_replace(Packet {
        head: 4,
        tail: [5, 6],
    });
    let _: PhantomData<u8> = head;
    let unsized_packet: Pin<&mut Packet<[u8]>> = packet;
    let this = unsized_packet.project();
    this.tail[0] = *this.head;
    assert_eq!((tail, &*this.tail), ([2, 3], &[4, 6][..]));
}

fn unpin_modes_and_drop_routines() {
    let mut custom = pin!(Custom {
        pinned: PhantomPinned,
        unpinned: 1,
        marker: PhantomPinned,
    });
    let CustomProj { unpinned, .. } = custom.as_mut().project();
    *unpinned += 1;
    assert_eq!(*custom.as_ref().project_ref().unpinned, 2);

    let mut never = pin!(Never(3, PhantomPinned));
    assert_eq!(*never.as_mut().project().0, 3);

    let drops = Cell::new(0);
    {
        let mut droppy = pin!(Droppy {
            pinned: 4,
            drops: &drops,
        });
        assert_eq!(*droppy.as_mut().project().pinned, 4);
    }
    assert_eq!(drops.get(), 1);

    {
        let mut guarded = pin!(Guarded::Counting {
            value: 5,
            drops: &drops,
        });
        let GuardedProj::Counting { value, .. } = guarded.as_mut().project() else {
            unreachable!("the value is `Counting`");
        };
        assert_eq!(*value, 5);
    }
    assert_eq!(drops.get(), 2);
}

fn enums() {
    let mut state = pin!(State::Running { task: 6, polls: 1 });
    if let StateProj::Running { polls, .. } = state.as_mut().project() {
        *polls += 1;
    }
    let StateOwn::Running {
        task: PhantomData,
        polls,
    } = state.as_mut().project_replace(State::Done(7))
    else {
        unreachable!("the state was `Running`");
    };
    let StateProjRef::Done(output) = state.as_ref().project_ref() else {
        unreachable!("the state is `Done`");
    };
    assert_eq!((polls, *output), (2, 7));

    let anonymous = Anonymous::Pinned(8);
    assert!(matches!(anonymous, Anonymous::Pinned(8)));
    assert!(matches!(Anonymous::<u8>::Nothing, Anonymous::Nothing));
    let private = pin!(Private(9));
    assert_eq!(*private.as_ref().project_ref().0, 9);

    let mut bindings = pin!(Bindings::Own {
        __field0: 1,
        __field1: 2,
    });
    if let BindingsProj::Own { __field0, __field1 } = bindings.as_mut().project() {
        *__field1 += *__field0;
    }
    let BindingsOwn::Own { __field1, .. } = bindings.as_mut().project_replace(Bindings::Swapped {
        __field1: 4,
        __field0: 5,
    }) else {
        unreachable!("the value was `Own`");
    };
    let BindingsProjRef::Swapped {
        __field1: pinned,
        __field0: unpinned,
    } = bindings.as_ref().project_ref()
    else {
        unreachable!("the value is `Swapped`");
    };
    assert_eq!((__field1, *pinned, *unpinned), (3, 4, 5));

    let mut unanchored = UnanchoredState::Field(PhantomPinned);
    let UnanchoredStateProj::Field(_) = Pin::new(&mut unanchored).project() else {
        unreachable!("the value is `Field`");
    };
    let variant = UnanchoredState::Variant {
        marker: PhantomPinned,
    };
    assert!(matches!(variant, UnanchoredState::Variant { .. }));
}
