//! `project` and `project_ref` on every shape of struct and enum, with generics, where clauses,
//! `Self` in field types, raw identifiers, `#[cfg]` fields and visibility.

use std::cell::Cell;
use std::fmt::Debug;
use std::marker::{PhantomData, PhantomPinned};
use std::pin::{pin, Pin};

use kelvane::{kelvane, pinned_drop};

/// A value that is `!Unpin`, so that only a pinned reference can reach it.
#[derive(Debug, Default, PartialEq)]
struct Pinned {
    value: u32,
    _pin: PhantomPinned,
}

impl Pinned {
    fn new(value: u32) -> Self {
        Self {
            value,
            _pin: PhantomPinned,
        }
    }

    fn bump(self: Pin<&mut Self>) -> u32 {
        // SAFETY: `value` is not structurally pinned and nothing is moved.
        let this = unsafe { self.get_unchecked_mut() };
        this.value += 1;
        this.value
    }
}

#[kelvane]
struct Named<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

#[kelvane]
struct Tuple<T, U>(#[pin] T, U);

#[test]
fn structs_project_pinned_and_plain_references() {
    let mut named = pin!(Named {
        pinned: Pinned::new(1),
        unpinned: 10_u8,
    });
    let this = named.as_mut().project();
    let pinned: Pin<&mut Pinned> = this.pinned;
    let unpinned: &mut u8 = this.unpinned;
    assert_eq!(pinned.bump(), 2);
    *unpinned += 1;
    let this = named.as_ref().project_ref();
    let pinned: Pin<&Pinned> = this.pinned;
    let unpinned: &u8 = this.unpinned;
    assert_eq!((pinned.value, *unpinned), (2, 11));

    let mut tuple = pin!(Tuple(Pinned::new(5), String::from("a")));
    let this = tuple.as_mut().project();
    let pinned: Pin<&mut Pinned> = this.0;
    assert_eq!(pinned.bump(), 6);
    this.1.push('b');
    let this = tuple.as_ref().project_ref();
    let pinned: Pin<&Pinned> = this.0;
    assert_eq!((pinned.value, this.1.as_str()), (6, "ab"));
}

#[kelvane(project = MyProj, project_ref = MyProjRef)]
struct NamedProjections<T> {
    #[pin]
    pinned: T,
    count: usize,
}

#[kelvane(project = TupleProj, project_ref = TupleProjRef)]
struct NamedTupleProjections<T>(#[pin] T, usize);

#[test]
fn named_projection_types_can_be_destructured() {
    let mut value = pin!(NamedProjections {
        pinned: Pinned::new(0),
        count: 0,
    });
    let MyProj { pinned, count } = value.as_mut().project();
    pinned.bump();
    *count += 3;
    let MyProjRef { pinned, count } = value.as_ref().project_ref();
    assert_eq!((pinned.value, *count), (1, 3));

    let mut value = pin!(NamedTupleProjections(Pinned::new(7), 1));
    let TupleProj(pinned, count) = value.as_mut().project();
    pinned.bump();
    *count *= 2;
    let TupleProjRef(pinned, count) = value.as_ref().project_ref();
    assert_eq!((pinned.value, *count), (8, 2));
}

#[kelvane(project = ShapeProj, project_ref = ShapeProjRef)]
enum Shape<T, U> {
    Named {
        #[pin]
        pinned: T,
        unpinned: U,
    },
    Tuple(#[pin] T, U),
    Unit,
    EmptyNamed {},
    EmptyTuple(),
}

/// Projects `shape` mutably, changes what it reaches, and names the variant.
fn touch<U: Debug>(shape: Pin<&mut Shape<Pinned, U>>) -> String {
    match shape.project() {
        ShapeProj::Named { pinned, unpinned } => format!("named {} {unpinned:?}", pinned.bump()),
        ShapeProj::Tuple(pinned, unpinned) => format!("tuple {} {unpinned:?}", pinned.bump()),
        ShapeProj::Unit => String::from("unit"),
        ShapeProj::EmptyNamed {} => String::from("empty named"),
        ShapeProj::EmptyTuple() => String::from("empty tuple"),
    }
}

/// The value a shared projection reaches.
fn peek<U: Copy>(shape: Pin<&Shape<Pinned, U>>) -> Option<(u32, U)> {
    match shape.project_ref() {
        ShapeProjRef::Named { pinned, unpinned } | ShapeProjRef::Tuple(pinned, unpinned) => {
            Some((pinned.value, *unpinned))
        }
        ShapeProjRef::Unit | ShapeProjRef::EmptyNamed {} | ShapeProjRef::EmptyTuple() => None,
    }
}

#[test]
fn enums_project_every_kind_of_variant() {
    let cases = [
        (
            Shape::Named {
                pinned: Pinned::new(1),
                unpinned: 'n',
            },
            "named 2 'n'",
            Some((2, 'n')),
        ),
        (
            Shape::Tuple(Pinned::new(4), 't'),
            "tuple 5 't'",
            Some((5, 't')),
        ),
        (Shape::Unit, "unit", None),
        (Shape::EmptyNamed {}, "empty named", None),
        (Shape::EmptyTuple(), "empty tuple", None),
    ];
    for (shape, touched, peeked) in cases {
        let mut shape = Box::pin(shape);
        assert_eq!(touch(shape.as_mut()), touched);
        assert_eq!(peek(shape.as_ref()), peeked);
    }
}

#[kelvane(project_ref = OnlyRef)]
enum OnlyShared<T> {
    Value(#[pin] T),
    Nothing,
}

#[test]
fn an_enum_gets_exactly_the_projections_it_names() {
    let value = pin!(OnlyShared::Value(Pinned::new(3)));
    match value.as_ref().project_ref() {
        OnlyRef::Value(pinned) => assert_eq!(pinned.value, 3),
        OnlyRef::Nothing => unreachable!("the value is `Value`"),
    }
    let nothing = pin!(OnlyShared::<Pinned>::Nothing);
    assert!(matches!(nothing.as_ref().project_ref(), OnlyRef::Nothing));
}

#[kelvane]
struct Generics<'a, 'b: 'a, T: Clone + 'b, U = u8, const N: usize = 2>
where
    U: Debug,
{
    #[pin]
    array: [T; N],
    borrowed: &'a mut &'b U,
}

#[kelvane]
struct TrailingComma<T>(#[pin] T, u8)
where
    T: Copy;

#[kelvane(project = WhereProj)]
enum WhereEnum<T>
where
    T: Into<u64>,
    T: Copy,
{
    Value(#[pin] T),
}

#[kelvane]
struct HigherRanked<F>
where
    F: for<'x> Fn(&'x str) -> &'x str,
{
    #[pin]
    f: F,
}

/// Writes its tokens back, for a type in macro position.
macro_rules! ty {
    ($($ty:tt)*) => { $($ty)* };
}

// The braces of a macro call in a where clause are no body.
#[kelvane]
struct MacroBound<T>
where
    ty! { T }: Copy,
{
    #[pin]
    pinned: T,
    unpinned: u8,
}

#[kelvane]
struct BinderNamedPin<F>
where
    for<'pin> F: Fn(&'pin u8) -> u8,
{
    #[pin]
    f: F,
    calls: u32,
}

#[test]
fn generics_defaults_and_where_clauses() {
    let target = 9_u8;
    let mut target_ref = &target;
    let mut value = pin!(Generics::<'_, '_, String> {
        array: [String::from("x"), String::from("y")],
        borrowed: &mut target_ref,
    });
    let this = value.as_mut().project();
    let array: Pin<&mut [String; 2]> = this.array;
    assert_eq!(array.get_mut().concat(), "xy");
    assert_eq!(***this.borrowed, 9);

    let mut value = pin!(TrailingComma(4_u16, 1));
    let this = value.as_mut().project();
    *this.1 += 1;
    assert_eq!((*this.0, *this.1), (4, 2));

    let value = pin!(WhereEnum::Value(6_u32));
    let WhereProj::Value(pinned) = value.project();
    assert_eq!(u64::from(*pinned), 6);

    let value = pin!(HigherRanked { f: str::trim });
    assert_eq!((value.as_ref().project_ref().f)("  hr  "), "hr");

    let mut value = pin!(BinderNamedPin {
        f: |n: &u8| n + 1,
        calls: 0,
    });
    let this = value.as_mut().project();
    *this.calls += 1;
    assert_eq!(((this.f)(&1), *this.calls), (2, 1));

    let mut value = pin!(MacroBound {
        pinned: 3_u8,
        unpinned: 4,
    });
    let this = value.as_mut().project();
    let pinned: Pin<&mut u8> = this.pinned;
    let unpinned: &mut u8 = this.unpinned;
    assert_eq!((*pinned, *unpinned), (3, 4));
}

#[kelvane(project = LifetimeProj)]
struct DeclaresPin<'pin, 'pinned, T> {
    #[pin]
    first: &'pin mut T,
    second: &'pinned T,
}

#[test]
fn items_that_declare_the_projection_lifetime() {
    let mut target = 1;
    let other = 2;
    let mut value = pin!(DeclaresPin {
        first: &mut target,
        second: &other,
    });
    let LifetimeProj { first, second } = value.as_mut().project();
    **first.get_mut() += **second;
    assert_eq!(target, 3);
}

/// Declares items whose lifetime parameters arrive as `macro_rules!` fragments: one that names
/// the projection lifetime, and one with a `#[pinned_drop]` impl that counts its drops.
macro_rules! lifetime_fragments {
    ($pin:lifetime, $other:lifetime) => {
        #[kelvane(project = FragmentProj)]
        struct FromFragments<$pin, $other: $pin, T>
        where
            T: $other,
        {
            #[pin]
            first: &$pin mut T,
            second: &$other T,
        }

        #[kelvane(PinnedDrop)]
        struct CountsDrops<$pin> {
            drops: &$pin Cell<u8>,
        }

        #[pinned_drop]
        impl<$pin> PinnedDrop for CountsDrops<$pin> {
            fn drop(self: Pin<&mut Self>) {
                let drops = self.project().drops;
                drops.set(drops.get() + 1);
            }
        }
    };
}

lifetime_fragments!('pin, 'pinned);

#[test]
fn lifetime_parameters_from_macro_fragments() {
    let mut target = 1;
    let other = 2;
    let mut value = pin!(FromFragments {
        first: &mut target,
        second: &other,
    });
    let FragmentProj { first, second } = value.as_mut().project();
    **first.get_mut() += **second;
    assert_eq!(target, 3);

    let drops = Cell::new(0);
    drop(CountsDrops { drops: &drops });
    assert_eq!(drops.get(), 1);
}

/// The unsized pinned field is the last field, behind a lifetime parameter.
#[kelvane]
struct Unsized<'a, T: ?Sized> {
    label: &'a str,
    #[pin]
    tail: T,
}

#[test]
fn an_unsized_pinned_field_stays_projectable() {
    let sized: Pin<Box<Unsized<'_, [u8; 3]>>> = Box::pin(Unsized {
        label: "sum",
        tail: [1, 2, 3],
    });
    let mut value: Pin<Box<Unsized<'_, [u8]>>> = sized;
    let this = value.as_mut().project();
    let tail: Pin<&mut [u8]> = this.tail;
    tail.get_mut()[0] = 10;
    let this = value.as_ref().project_ref();
    assert_eq!((*this.label, this.tail.iter().sum::<u8>()), ("sum", 15));
}

/// Fields whose types are trait objects without a lifetime bound: `'static`, or the trait's own
/// bound, in the item and in its projections alike.
#[kelvane]
struct ObjectTail {
    label: u8,
    #[pin]
    tail: dyn Debug,
}

#[kelvane]
struct PlainObjectTail {
    label: u8,
    tail: dyn Debug,
}

trait Borrowing<'a>: 'a {}

#[kelvane]
struct BoundObjectTail<'a> {
    label: &'a u8,
    #[pin]
    tail: dyn Borrowing<'a>,
}

#[test]
fn trait_objects_keep_their_default_lifetime() {
    fn pinned<'p>(this: Pin<&'p mut ObjectTail>) -> Pin<&'p mut (dyn Debug + 'static)> {
        this.project().tail
    }
    fn pinned_ref<'p>(this: Pin<&'p ObjectTail>) -> Pin<&'p (dyn Debug + 'static)> {
        this.project_ref().tail
    }
    fn plain<'p>(this: Pin<&'p mut PlainObjectTail>) -> &'p mut (dyn Debug + 'static) {
        this.project().tail
    }
    fn bound<'p, 'a>(
        this: Pin<&'p mut BoundObjectTail<'a>>,
    ) -> Pin<&'p mut (dyn Borrowing<'a> + 'a)> {
        this.project().tail
    }
    let _ = (pinned, pinned_ref, plain, bound);
}

macro_rules! boxed {
    ($ty:ty) => {
        Box<$ty>
    };
}

#[kelvane(project = NodeProj)]
struct Node<T> {
    #[pin]
    value: T,
    next: Option<Box<Self>>,
    macro_next: Option<boxed!(Self)>,
    // A function pointer type in macro tokens declares no function of its own.
    make: Option<boxed!(fn() -> Self)>,
}

#[kelvane(project = ListProj)]
enum List<T> {
    Cons(#[pin] T, Box<Self>),
    Nil,
}

#[test]
fn self_in_field_types_names_the_item() {
    let tail = Node {
        value: 2,
        next: None,
        macro_next: None,
        make: None,
    };
    let mut head = pin!(Node {
        value: 1,
        next: Some(Box::new(tail)),
        macro_next: Some(Box::new(Node {
            value: 3,
            next: None,
            macro_next: None,
            make: None,
        })),
        make: None,
    });
    let NodeProj {
        value,
        next,
        macro_next,
        make,
    } = head.as_mut().project();
    let next: &mut Option<Box<Node<i32>>> = next;
    let macro_next: &mut Option<Box<Node<i32>>> = macro_next;
    let make: Option<&fn() -> Node<i32>> = make.as_deref();
    assert!(make.is_none());
    let sum =
        *value + next.as_ref().map_or(0, |n| n.value) + macro_next.as_ref().map_or(0, |n| n.value);
    assert_eq!(sum, 6);

    let mut list = pin!(List::Cons(1, Box::new(List::Cons(2, Box::new(List::Nil)))));
    let ListProj::Cons(head, rest) = list.as_mut().project() else {
        unreachable!("the list is not empty");
    };
    let rest: &mut Box<List<i32>> = rest;
    assert!(matches!(**rest, List::Cons(2, _)));
    assert_eq!(*head, 1);
}

#[kelvane(project = RawProj)]
struct r#Raw<r#T> {
    #[pin]
    r#type: r#T,
    r#fn: u8,
}

#[kelvane(project = RawEnumProj)]
enum r#RawEnum {
    r#Variant {
        #[pin]
        r#match: u8,
    },
}

#[test]
fn raw_identifiers_for_the_item_and_its_fields() {
    let mut raw = pin!(r#Raw {
        r#type: 'c',
        r#fn: 1,
    });
    let RawProj { r#type, r#fn } = raw.as_mut().project();
    *r#fn += 1;
    assert_eq!((*r#type, *r#fn), ('c', 2));
    let this = raw.as_ref().project_ref();
    assert_eq!(*this.r#fn, 2);

    let mut raw = pin!(r#RawEnum::r#Variant { r#match: 4 });
    let RawEnumProj::r#Variant { r#match } = raw.as_mut().project();
    let r#match: Pin<&mut u8> = r#match;
    assert_eq!(*r#match, 4);
}

/// `#[pin]` spelled raw, as the compiler also reads it.
#[kelvane(project = RawPinProj)]
struct RawPin {
    #[r#pin]
    raw: Pinned,
    #[cfg_attr(all(), r#pin)]
    through_cfg_attr: Pinned,
    unpinned: u8,
}

#[kelvane(project = RawPinEnumProj, project_replace = RawPinEnumOwn)]
enum RawPinEnum {
    Tuple(#[r#pin] Pinned, u8),
}

#[test]
fn raw_pin_attributes_pin_their_fields() {
    let mut raw = pin!(RawPin {
        raw: Pinned::new(1),
        through_cfg_attr: Pinned::new(10),
        unpinned: 0,
    });
    let RawPinProj {
        raw,
        through_cfg_attr,
        unpinned,
    } = raw.as_mut().project();
    let (raw, through_cfg_attr): (Pin<&mut Pinned>, Pin<&mut Pinned>) = (raw, through_cfg_attr);
    let unpinned: &mut u8 = unpinned;
    *unpinned += 1;
    assert_eq!((raw.bump(), through_cfg_attr.bump(), *unpinned), (2, 11, 1));

    let mut raw = pin!(RawPinEnum::Tuple(Pinned::new(5), 6));
    let RawPinEnumProj::Tuple(pinned, _) = raw.as_mut().project();
    let pinned: Pin<&mut Pinned> = pinned;
    assert_eq!(pinned.bump(), 6);
    // The pinned field is dropped in place, not moved out.
    let RawPinEnumOwn::Tuple(pinned, unpinned) = raw
        .as_mut()
        .project_replace(RawPinEnum::Tuple(Pinned::new(7), 8));
    let _: PhantomData<Pinned> = pinned;
    assert_eq!(unpinned, 6);
}

#[kelvane(project = CfgProj)]
struct CfgFields<T> {
    #[cfg(not(test))]
    #[pin]
    removed_pinned: PhantomPinned,
    #[cfg(not(test))]
    removed: u8,
    #[cfg(test)]
    #[pin]
    kept: T,
    #[cfg_attr(test, allow(unused))]
    unpinned: u8,
}

#[test]
fn fields_removed_by_cfg_are_not_projected() {
    let mut value = pin!(CfgFields {
        kept: 1,
        unpinned: 2
    });
    let CfgProj { kept, unpinned } = value.as_mut().project();
    let kept: Pin<&mut i32> = kept;
    assert_eq!(*kept + i32::from(*unpinned), 3);
}

#[kelvane]
#[derive(Debug, Clone, Default, PartialEq, Eq, Hash, PartialOrd, Ord)]
#[repr(C)]
struct WithDerives<T> {
    #[pin]
    pinned: T,
    unpinned: u16,
}

#[derive(Debug, Clone, PartialEq)]
#[kelvane(project = DerivedEnumProj)]
#[repr(u8)]
enum DerivedEnum {
    A(#[pin] u8),
    B { value: u16 },
}

#[test]
fn other_derives_and_repr_on_the_same_item() {
    let value = WithDerives {
        pinned: 5_u8,
        unpinned: 6,
    };
    let copy = value.clone();
    assert_eq!(
        format!("{copy:?}"),
        "WithDerives { pinned: 5, unpinned: 6 }"
    );
    assert!(WithDerives::<u8>::default() < copy);
    let mut value = pin!(value);
    *value.as_mut().project().unpinned += 1;
    assert_ne!(*value, copy);

    let mut value = pin!(DerivedEnum::B { value: 1 });
    if let DerivedEnumProj::B { value } = value.as_mut().project() {
        *value = 2;
    }
    assert_eq!(*value, DerivedEnum::B { value: 2 });
    assert_eq!(DerivedEnum::A(1).clone(), DerivedEnum::A(1));
}

mod shapes {
    use kelvane::kelvane;

    #[kelvane(project = PublicProj, project_ref = PublicProjRef)]
    pub struct Public<T> {
        #[pin]
        pub pinned: T,
        pub unpinned: u8,
    }

    #[kelvane(project = PublicEnumProj)]
    pub enum PublicEnum<T> {
        Value {
            #[pin]
            pinned: T,
        },
    }

    #[kelvane]
    pub struct DefaultNames {
        #[pin]
        pub pinned: u8,
    }
}

mod users {
    use std::pin::Pin;

    use super::shapes::{Public, PublicEnum, PublicEnumProj, PublicProj, PublicProjRef};

    /// Uses the projection types by name and their `pub` fields from another module.
    pub(crate) fn bump(value: Pin<&mut Public<u32>>) -> u32 {
        let PublicProj { pinned, unpinned }: PublicProj<'_, u32> = value.project();
        *unpinned += 1;
        let pinned = pinned.get_mut();
        *pinned += u32::from(*unpinned);
        *pinned
    }

    pub(crate) fn read(value: Pin<&Public<u32>>) -> (u32, u8) {
        let this: PublicProjRef<'_, u32> = value.project_ref();
        (*this.pinned, *this.unpinned)
    }

    pub(crate) fn read_enum(value: Pin<&mut PublicEnum<u8>>) -> u8 {
        let PublicEnumProj::Value { pinned } = value.project();
        *pinned
    }
}

#[test]
fn projection_types_of_a_pub_item_are_usable_across_modules() {
    let mut value = pin!(shapes::Public {
        pinned: 10,
        unpinned: 0,
    });
    assert_eq!(users::bump(value.as_mut()), 11);
    assert_eq!(users::read(value.as_ref()), (11, 1));
    let mut value = pin!(shapes::PublicEnum::Value { pinned: 4 });
    assert_eq!(users::read_enum(value.as_mut()), 4);
    let mut value = pin!(shapes::DefaultNames { pinned: 1 });
    let pinned: Pin<&mut u8> = value.as_mut().project().pinned;
    assert_eq!(*pinned, 1);
}

/// Items named like the fields of projected items, and inherent methods named like `Pin`'s: each
/// is valid without the attribute, and the generated code must not take one for its own.
mod user_names {
    use std::marker::{PhantomData, PhantomPinned};
    use std::pin::{pin, Pin};

    use kelvane::kelvane;

    /// A pattern that bound a field by its name would match this constant instead.
    #[allow(non_upper_case_globals)]
    const value: () = ();

    /// A pattern that bound a tuple field by its position would match this unit struct instead.
    #[allow(non_camel_case_types)]
    #[derive(Debug, PartialEq)]
    struct _1;

    #[kelvane(project_replace)]
    struct Tuple(#[pin] PhantomPinned, _1);

    #[kelvane(project = ChoiceProj, project_ref = ChoiceRef, project_replace = ChoiceOwn)]
    enum Choice {
        Named {
            #[pin]
            value: (),
            count: u8,
        },
        Positional(#[pin] u8, _1),
    }

    #[kelvane(project_replace)]
    struct Methods {
        #[pin]
        value: (),
        count: u8,
    }

    impl Methods {
        fn get_ref(self: Pin<&Self>) -> u8 {
            self.count
        }

        fn get_unchecked_mut(self: Pin<&mut Self>) -> u8 {
            self.count + 1
        }
    }

    #[kelvane(project = MethodsEnumProj, project_ref = MethodsEnumRef, project_replace = MethodsEnumOwn)]
    enum MethodsEnum {
        Only(#[pin] u8),
    }

    impl MethodsEnum {
        fn get_ref(self: Pin<&Self>) -> u8 {
            let Self::Only(inner) = *self;
            inner
        }

        fn get_unchecked_mut(self: Pin<&mut Self>) -> u8 {
            Self::get_ref(self.into_ref()) + 1
        }
    }

    /// The stand-ins for the methods that the arguments leave out declare a type parameter,
    /// which must not be one of the item's.
    #[kelvane]
    enum StandIns<__Projection, __Projection_> {
        Pinned(#[pin] __Projection),
        Unpinned(__Projection_),
    }

    #[test]
    fn user_items_do_not_capture_the_bindings() {
        let stand_ins: [StandIns<u8, u8>; 2] = [StandIns::Pinned(1), StandIns::Unpinned(2)];
        assert!(matches!(
            stand_ins,
            [StandIns::Pinned(1), StandIns::Unpinned(2)]
        ));

        let mut tuple = pin!(Tuple(PhantomPinned, _1));
        let _: Pin<&mut PhantomPinned> = tuple.as_mut().project().0;
        assert_eq!(*tuple.as_ref().project_ref().1, _1);
        assert_eq!(
            tuple.as_mut().project_replace(Tuple(PhantomPinned, _1)).1,
            _1
        );

        let mut choice = pin!(Choice::Named { value, count: 1 });
        let ChoiceProj::Named { count, .. } = choice.as_mut().project() else {
            unreachable!("the choice is `Named`");
        };
        *count += 1;
        let ChoiceOwn::Named { count, .. } =
            choice.as_mut().project_replace(Choice::Positional(3, _1))
        else {
            unreachable!("the choice was `Named`");
        };
        assert_eq!(count, 2);
        let ChoiceRef::Positional(pinned, unit) = choice.as_ref().project_ref() else {
            unreachable!("the choice is `Positional`");
        };
        assert_eq!((*pinned, unit), (3, &_1));
    }

    #[test]
    fn inherent_methods_named_like_pins_do_not_capture_the_calls() {
        let mut methods = pin!(Methods { value, count: 1 });
        *methods.as_mut().project().count += 1;
        assert_eq!(*methods.as_ref().project_ref().count, 2);
        let old = methods
            .as_mut()
            .project_replace(Methods { value, count: 5 });
        assert_eq!((old.value, old.count), (PhantomData, 2));
        assert_eq!(Methods::get_ref(methods.as_ref()), 5);
        assert_eq!(Methods::get_unchecked_mut(methods.as_mut()), 6);

        let mut methods = pin!(MethodsEnum::Only(7));
        let MethodsEnumProj::Only(inner) = methods.as_mut().project();
        *inner.get_mut() += 1;
        let MethodsEnumRef::Only(inner) = methods.as_ref().project_ref();
        assert_eq!(*inner, 8);
        assert_eq!(MethodsEnum::get_unchecked_mut(methods.as_mut()), 9);
        let MethodsEnumOwn::Only(PhantomData) =
            methods.as_mut().project_replace(MethodsEnum::Only(0));
    }
}
