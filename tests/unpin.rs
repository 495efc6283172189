//! When a projected type is `Unpin`: through its pinned fields alone, through the user's
//! `UnsafeUnpin` implementation, or never; with and without generic parameters.

use std::future::Future;
use std::marker::{PhantomData, PhantomPinned};
use std::mem;
use std::pin::{pin, Pin};
use std::task::{Context, Poll, Waker};

use kelvane::{kelvane, UnsafeUnpin};

fn assert_unpin<T: ?Sized + Unpin>() {}

/// Answers whether `T: Unpin` by method resolution: the inherent method exists only for `Unpin`
/// types, and the trait method stands in for every other type.
struct Probe<T: ?Sized>(PhantomData<T>);

impl<T: ?Sized + Unpin> Probe<T> {
    fn is_unpin(&self) -> bool {
        true
    }
}

trait NotUnpin {
    fn is_unpin(&self) -> bool {
        false
    }
}

impl<T: ?Sized> NotUnpin for Probe<T> {}

/// Checks that each type is `Unpin` exactly when expected; expected ones are also checked by
/// `assert_unpin`, that is by the compiler.
macro_rules! check_unpin {
    ($($ty:ty => $expected:tt,)*) => {{
        let mut wrong: Vec<&str> = Vec::new();
        $(
            if Probe::<$ty>(PhantomData).is_unpin() != $expected {
                wrong.push(stringify!($ty));
            }
            check_unpin!(@static $ty => $expected);
        )*
        assert!(wrong.is_empty(), "`Unpin` differs from the expected for {wrong:?}");
    }};
    (@static $ty:ty => true) => {
        assert_unpin::<$ty>()
    };
    (@static $ty:ty => false) => {};
}

#[test]
fn the_probe_itself() {
    check_unpin! {
        u8 => true,
        PhantomPinned => false,
        [PhantomPinned] => false,
        Box<PhantomPinned> => true,
    }
}

#[kelvane]
struct Pair<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

#[kelvane]
struct Tuple<T, U>(#[pin] T, U);

#[kelvane]
struct Indirect<T, U> {
    #[pin]
    boxed: Box<T>,
    phantom: PhantomData<U>,
}

#[kelvane]
struct Lifetimes<'a, 'b: 'a, T: ?Sized> {
    #[pin]
    borrowed: &'a mut T,
    #[pin]
    by_value: &'b (),
}

#[kelvane]
struct Consts<T, const N: usize> {
    #[pin]
    array: [T; N],
}

/// The unsized pinned field is the last field, behind a lifetime parameter.
#[kelvane]
struct Tail<'a, T: ?Sized> {
    label: &'a str,
    #[pin]
    tail: T,
}

#[kelvane]
struct DeclaresPin<'pin, T> {
    #[pin]
    pinned: T,
    borrowed: &'pin PhantomPinned,
}

#[kelvane]
struct Bounded<T>
where
    T: Default,
{
    #[pin]
    pinned: T,
}

#[kelvane]
struct CfgRemoved<T> {
    #[cfg(not(test))]
    #[pin]
    removed: PhantomPinned,
    #[cfg(test)]
    #[pin]
    kept: T,
}

// `Unpinned` never keeps the type from `Unpin`, which the warning says.
#[kelvane]
#[allow(dead_code, deprecated)]
enum Either<T, U> {
    Left(#[pin] T),
    Right {
        #[pin]
        right: U,
    },
    Unpinned(PhantomPinned),
    Empty,
}

#[test]
fn automatic_mode_follows_the_pinned_fields_only() {
    check_unpin! {
        Pair<u8, u8> => true,
        Pair<u8, PhantomPinned> => true,
        Pair<PhantomPinned, u8> => false,
        Tuple<u8, PhantomPinned> => true,
        Tuple<PhantomPinned, u8> => false,
        Indirect<PhantomPinned, PhantomPinned> => true,
        Lifetimes<'static, 'static, PhantomPinned> => true,
        Lifetimes<'static, 'static, [PhantomPinned]> => true,
        Consts<u8, 3> => true,
        Consts<PhantomPinned, 0> => false,
        Tail<'static, [u8]> => true,
        Tail<'static, [PhantomPinned]> => false,
        Tail<'static, dyn Send> => false,
        Tail<'static, dyn Send + Unpin> => true,
        DeclaresPin<'static, u8> => true,
        DeclaresPin<'static, PhantomPinned> => false,
        Bounded<u8> => true,
        Bounded<PhantomPinned> => false,
        CfgRemoved<u8> => true,
        CfgRemoved<PhantomPinned> => false,
        Either<u8, u8> => true,
        Either<PhantomPinned, u8> => false,
        Either<u8, PhantomPinned> => false,
    }
}

#[kelvane]
#[allow(deprecated)]
struct PlainUnpin {
    #[pin]
    pinned: u8,
    unpinned: PhantomPinned,
}

#[kelvane]
struct PlainPinned {
    #[pin]
    pinned: PhantomPinned,
}

#[kelvane]
#[allow(deprecated)]
struct PlainNoPinned(PhantomPinned);

#[kelvane]
#[allow(dead_code)]
enum PlainEnum {
    Pinned(#[pin] PhantomPinned),
    Unpinned(u8),
}

#[test]
fn automatic_mode_without_generic_parameters() {
    check_unpin! {
        PlainUnpin => true,
        PlainPinned => false,
        PlainNoPinned => true,
        PlainEnum => false,
    }
}

/// `#[pin]` spelled raw, as the compiler also reads it.
#[kelvane]
struct RawPin<T, U> {
    #[r#pin]
    raw: T,
    #[cfg_attr(all(), r#pin)]
    through_cfg_attr: U,
}

#[kelvane]
#[allow(dead_code)]
enum RawPinEnum<T> {
    Tuple(#[r#pin] T),
}

#[test]
fn raw_pin_attributes_pin_their_fields() {
    check_unpin! {
        RawPin<u8, u8> => true,
        RawPin<PhantomPinned, u8> => false,
        RawPin<u8, PhantomPinned> => false,
        RawPinEnum<u8> => true,
        RawPinEnum<PhantomPinned> => false,
    }
}

/// Declares `$name<A, B, C, D, E>` whose fields are each marked through another kind of macro
/// fragment, or a nested `cfg_attr`: every one of them must pin its field.
macro_rules! pinned_through_fragments {
    ($name:ident, $meta:meta, $path:path, $ident:ident, $($tt:tt)*) => {
        #[kelvane]
        struct $name<A, B, C, D, E> {
            #[$meta]
            meta: A,
            #[$path]
            path: B,
            #[$ident]
            ident: C,
            #[$($tt)*]
            tokens: D,
            #[cfg_attr(all(), cfg_attr(all(), $ident))]
            nested_cfg_attr: E,
        }
    };
}

pinned_through_fragments!(Fragments, pin, pin, pin, pin);
pinned_through_fragments!(RawFragments, r#pin, r#pin, r#pin, r#pin);

/// Declares `$name<A, B>` with fields marked through fragments that arrive as plain tokens:
/// without a `cfg` to evaluate, `#[kelvane]` reads the marks itself.
macro_rules! pinned_through_tokens {
    ($name:ident, $ident:ident, $($tt:tt)*) => {
        #[kelvane]
        struct $name<A, B> {
            #[$ident]
            ident: A,
            #[$($tt)*]
            tokens: B,
            unpinned: u8,
        }
    };
}

pinned_through_tokens!(Tokens, pin, pin);
pinned_through_tokens!(RawTokens, r#pin, r#pin);

#[test]
fn pin_attributes_from_macro_fragments_pin_their_fields() {
    check_unpin! {
        Fragments<u8, u8, u8, u8, u8> => true,
        Fragments<PhantomPinned, u8, u8, u8, u8> => false,
        Fragments<u8, PhantomPinned, u8, u8, u8> => false,
        Fragments<u8, u8, PhantomPinned, u8, u8> => false,
        Fragments<u8, u8, u8, PhantomPinned, u8> => false,
        Fragments<u8, u8, u8, u8, PhantomPinned> => false,
        RawFragments<u8, u8, u8, u8, u8> => true,
        RawFragments<PhantomPinned, u8, u8, u8, u8> => false,
        RawFragments<u8, PhantomPinned, u8, u8, u8> => false,
        RawFragments<u8, u8, PhantomPinned, u8, u8> => false,
        RawFragments<u8, u8, u8, PhantomPinned, u8> => false,
        RawFragments<u8, u8, u8, u8, PhantomPinned> => false,
        Tokens<u8, u8> => true,
        Tokens<PhantomPinned, u8> => false,
        Tokens<u8, PhantomPinned> => false,
        RawTokens<u8, u8> => true,
        RawTokens<PhantomPinned, u8> => false,
        RawTokens<u8, PhantomPinned> => false,
    }
}

/// Stricter than the automatic rule: also asks the unpinned `U` to be `Unpin`.
#[kelvane(UnsafeUnpin)]
struct Custom<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

// SAFETY: `Custom` is `Unpin` only when its pinned field is.
unsafe impl<T: Unpin, U: Unpin> UnsafeUnpin for Custom<T, U> {}

#[kelvane(UnsafeUnpin)]
struct WithoutImpl<T> {
    #[pin]
    pinned: T,
}

#[kelvane(UnsafeUnpin)]
struct PlainCustom {
    #[pin]
    pinned: PhantomPinned,
}

// SAFETY: `PhantomPinned` has no state that depends on its address.
unsafe impl UnsafeUnpin for PlainCustom {}

#[kelvane(UnsafeUnpin)]
struct PlainWithoutImpl {
    #[pin]
    pinned: u8,
}

#[kelvane(UnsafeUnpin, project = CustomEnumProj)]
enum CustomEnum<T> {
    Value(#[pin] T),
}

// SAFETY: `CustomEnum` is `Unpin` only when its pinned field is.
unsafe impl<T: Unpin> UnsafeUnpin for CustomEnum<T> {}

#[test]
fn unsafe_unpin_mode_follows_the_users_implementation() {
    check_unpin! {
        Custom<u8, u8> => true,
        Custom<u8, PhantomPinned> => false,
        Custom<PhantomPinned, u8> => false,
        WithoutImpl<u8> => false,
        PlainCustom => true,
        PlainWithoutImpl => false,
        CustomEnum<u8> => true,
        CustomEnum<PhantomPinned> => false,
    }
}

#[kelvane(!Unpin)]
struct Never<T> {
    #[pin]
    pinned: T,
}

#[kelvane(!Unpin)]
struct PlainNever {
    unpinned: u8,
}

#[kelvane(!Unpin, project = NeverEnumProj)]
enum NeverEnum<'a> {
    Borrowed(&'a u8),
}

#[test]
fn never_mode_is_never_unpin() {
    check_unpin! {
        Never<u8> => false,
        PlainNever => false,
        NeverEnum<'static> => false,
    }
}

/// Ready on its second poll with the sum of the bytes it borrows; `!Unpin` exactly when `P` is.
#[kelvane]
struct Sum<'a, P> {
    bytes: &'a [u8],
    polled: bool,
    #[pin]
    marker: P,
}

impl<'a, P> Sum<'a, P> {
    const fn new(bytes: &'a [u8], marker: P) -> Self {
        Self {
            bytes,
            polled: false,
            marker,
        }
    }
}

impl<P> Future for Sum<'_, P> {
    type Output = u32;

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<u32> {
        let this = self.project();
        if !mem::replace(this.polled, true) {
            cx.waker().wake_by_ref();
            return Poll::Pending;
        }
        Poll::Ready(this.bytes.iter().copied().map(u32::from).sum())
    }
}

/// Two futures that borrow two buffers: pinned fields whose types differ only in lifetimes.
#[kelvane]
struct Zip<'a, 'b, P> {
    #[pin]
    left: Sum<'a, P>,
    #[pin]
    right: Sum<'b, P>,
}

impl<P> Future for Zip<'_, '_, P> {
    type Output = (u32, u32);

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<(u32, u32)> {
        let this = self.project();
        match (this.left.poll(cx), this.right.poll(cx)) {
            (Poll::Ready(left), Poll::Ready(right)) => Poll::Ready((left, right)),
            _ => Poll::Pending,
        }
    }
}

/// The same across variants and within one.
#[kelvane(project = RaceProj)]
enum Race<'a, 'b, P> {
    Left(#[pin] Sum<'a, P>),
    Right {
        #[pin]
        right: Sum<'b, P>,
    },
    Both(#[pin] Sum<'a, P>, #[pin] Sum<'b, P>),
}

impl<P> Future for Race<'_, '_, P> {
    type Output = u32;

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<u32> {
        match self.project() {
            RaceProj::Left(left) => left.poll(cx),
            RaceProj::Right { right } => right.poll(cx),
            RaceProj::Both(left, right) => match (left.poll(cx), right.poll(cx)) {
                (Poll::Ready(left), Poll::Ready(right)) => Poll::Ready(left + right),
                _ => Poll::Pending,
            },
        }
    }
}

/// Polls `future` until it is ready.
fn block_on<F: Future>(future: F) -> F::Output {
    let mut future = pin!(future);
    let mut cx = Context::from_waker(Waker::noop());
    loop {
        if let Poll::Ready(output) = future.as_mut().poll(&mut cx) {
            return output;
        }
    }
}

#[test]
fn pinned_fields_that_differ_only_in_lifetimes() {
    let left = [1, 2];
    let right = vec![3, 4, 5];
    assert_eq!(
        block_on(Zip {
            left: Sum::new(&left, PhantomPinned),
            right: Sum::new(&right, PhantomPinned)
        }),
        (3, 12)
    );
    assert_eq!(block_on(Race::Left::<'_, '_, ()>(Sum::new(&left, ()))), 3);
    assert_eq!(
        block_on(Race::Right::<'_, '_, ()> {
            right: Sum::new(&right, ())
        }),
        12
    );
    assert_eq!(
        block_on(Race::Both(
            Sum::new(&left, PhantomPinned),
            Sum::new(&right, PhantomPinned)
        )),
        15
    );

    check_unpin! {
        Zip<'static, 'static, ()> => true,
        Zip<'static, 'static, PhantomPinned> => false,
        Race<'static, 'static, ()> => true,
        Race<'static, 'static, PhantomPinned> => false,
    }
}

#[test]
fn an_unpin_projected_value_moves_freely_out_of_its_pin() {
    let mut pinned = Box::pin(Pair {
        pinned: 1_u8,
        unpinned: PhantomPinned,
    });
    *pinned.as_mut().project().pinned = 2;
    let moved: Pair<u8, PhantomPinned> = *Pin::into_inner(pinned);
    assert_eq!(moved.pinned, 2);

    let mut custom = Custom {
        pinned: 3_u8,
        unpinned: 4_u8,
    };
    let this = Pin::new(&mut custom).project();
    assert_eq!((*this.pinned, *this.unpinned), (3, 4));

    let value = 5;
    let mut never = Box::pin(NeverEnum::Borrowed(&value));
    let NeverEnumProj::Borrowed(borrowed) = never.as_mut().project();
    assert_eq!(**borrowed, 5);
    let mut custom_enum = CustomEnum::Value(6_u8);
    let CustomEnumProj::Value(pinned) = Pin::new(&mut custom_enum).project();
    assert_eq!(*pinned, 6);
}
