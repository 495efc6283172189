//! The templates that write the projection types and methods of a `#[kelvane]` item.
//!
//! `#[kelvane]` reads and checks the item, then emits one call of `__private::project_struct!` or
//! `__private::project_enum!` that describes it. The templates write what every item of the
//! shape gets: the projection types, the methods, the stand-ins of the methods that the item
//! does not have, the `Clone` and `Copy` impls of a named shared projection, the guard against
//! a plain `Drop` impl and the lint allowances. The few items whose errors point at the user's
//! tokens (the `Unpin` impl, the `Drop` items of `PinnedDrop`, the argument markers and the
//! warnings at fields) come written, with their spans, and are placed as they are.
//!
//! # The call
//!
//! ```text
//! project_struct! {
//!     [items before the types] [lint levels] Name 'pin visibility
//!     [<impl generics>] [<type arguments>] [where clause]
//!     [<projection generics>] [<projection arguments>]
//!     project MutName [hidden]
//!     project_ref RefName [] (impl Copy [<impl generics>] [<arguments>] [where clause])
//!     pattern { a: __field0, b: __field1 } pins [__field1 __field0]
//!     fields { [projection where clause] FIELD, .. }      or      fields ( [..] FIELD, .. )
//!     (project_replace OwnName [hidden] [lint levels] project_replace
//!         [<owned generics>] [<type arguments>] [where clause of the method]
//!         guards [__field1 __field0] fields { [owned where clause] FIELD, .. })
//!     stand_ins __Projection [project_replace 'pin __Replacement drop 'pin]
//!     [items in the anonymous block] drop_guard [doc(hidden)] impl { .. }
//! }
//!
//! project_enum! {
//!     [items before the types] [lint levels] Name 'pin visibility
//!     [<impl generics>] [<type arguments>] [where clause]
//!     (project MutName [lint levels] [<generics>] [<arguments>] [where clause] { VARIANT, .. })
//!     (project_ref RefName [lint levels] [<impl generics>]
//!         [<generics>] [<arguments>] [where clause] { VARIANT, .. })
//!     (project_replace OwnName [lint levels] project_replace
//!         [<generics>] [<arguments>] [where clause] { VARIANT, .. })
//!     stand_ins __Projection [project 'pin project_ref 'pin project_replace 'pin __Replacement ..]
//!     [items] drop_guard [doc(hidden)] impl { .. }
//! }
//! ```
//!
//! - `[..]` holds tokens that the templates write out as they are; a part in `(..)` is there
//!   only when the item has that projection, and the stand-in of its method otherwise.
//! - The lint levels are the item's, which reach every generated item that stands for it.
//! - `[hidden]` marks a projection type that the user did not name, `[]` a named one; a named
//!   shared projection of a struct comes with the parts of its `Clone` and `Copy` impls.
//! - `stand_ins` names the type parameter that the stand-ins return, which no parameter of
//!   the item has, then the methods that get one, each with the lifetime of its receiver: those
//!   the arguments leave out and, with `PinnedDrop`, `drop`, in this order; `project_replace`
//!   also names the type parameter of its argument.
//! - `drop_guard` gives the attribute of the guard against a `Drop` impl, `[doc(hidden)]`, or
//!   `[cfg(any())]`, which removes it, with `PinnedDrop`; then its first and last tokens.
//! - A `FIELD` is `[attributes visibility] name: [type, binding] []` for a pinned field and
//!   `[attributes visibility] name: [] [type, binding]` for the others, without `name:` in a
//!   tuple's `( .. )`: the field stands in the slot of its kind, so that one repetition writes
//!   either. The type has `Self` replaced by the item's type, and a trait object in it keeps
//!   the default lifetime it has in the field (`FieldType<..>`). No type is written inside an
//!   `unsafe` block: the bodies take the bindings alone.
//! - A `VARIANT` is `[attributes] Name [pattern] [pins]`, then `{ FIELD, .. }`, `( FIELD, .. )`
//!   or nothing.
//! - The pattern destructures the fields into their bindings and builds the projection from
//!   them again. The pins and guards are the bindings of the pinned fields, the last first:
//!   the guards drop the pinned fields in declaration order.
//! - Every name and binding carries the span it has in errors. Where a span of the argument
//!   matters, it comes with the tokens: the second `project_replace` is the method's name at
//!   the argument, and the where clause of the method is at the type of the last field.
//! - A list that a part in `(..)` needs comes in that part, the item's lint levels too: a
//!   repetition takes its count from every list inside it.
//!
//! # The anonymous block
//!
//! `impls!` writes the block with the item's impls for both shapes: the block takes the item's
//! lint levels, then the allowances that the generated impls need; the impl holds the methods,
//! which `stand_ins!` ends with the stand-ins, and the `Clone` and `Copy` impls, the items that
//! come written and the guard follow it. The methods come to `impls!` as one group, which it
//! writes as the body of the impl without transcribing their tokens again.
//!
//! A stand-in is there for a projection method that the arguments leave out or, with
//! `PinnedDrop`, for the routine's `drop`, which only the generated `Drop` impl runs. A call
//! of a stand-in fails with the message of its bound, which says what asks for the method,
//! where without it the compiler would only say that no method of that name exists. The bound
//! is a trait that no type of a user's crate implements, so a stand-in can never be called, and
//! its body is `loop {}`; naming the method's own lifetime keeps the bound from being judged
//! where it is written. The method returns the type parameter `$projection`, a name that no
//! parameter of the item has, which a failed call leaves as an error that the uses of its
//! result do not report again. Each signature is one line: the compiler labels a method's name
//! apart from the bound that a call fails, where the two are on different lines, and both
//! labels would show at the attribute.
//!
//! A name or binding that an error may point at is matched as a token tree, which keeps its
//! span: a matched `ident` fragment takes the span of the template.
//!
//! The paths into this crate are written `$crate::..`, which names this crate however the
//! user's crate reaches it, renamed or through a re-export, without the path of `crate = ..`:
//! that path is needed only for the call itself and for the items that come written.
//!
//! Names that the templates introduce are their own: the locals (`__self_ptr`,
//! `__replacement`, `__result`, `__guard`) are hygienic, and the projection types, the
//! methods and the bindings come with the call.
//!
//! A matcher declares each name once, so the fields of each list have names of their own:
//! `n..` in braces and `t..` in parentheses, after `o` in the owned projection's list, and
//! after `m`, `r` or `o` in an enum's projections; then `l` attributes and visibility, `f`
//! name, `p` and `pb` the type and binding of a pinned field, `u` and `ub` those of the others.

/// The projection types and methods of a struct, named or tuple.
#[doc(hidden)]
#[macro_export]
macro_rules! __kelvane_project_struct {
    (
        [$($before:tt)*] [$($lints:tt)*] $name:tt $lt:lifetime $vis:vis
        [$($impl_generics:tt)*] [$($ty_generics:tt)*] [$($where:tt)*]
        [$($proj_generics:tt)*] [$($proj_ty_generics:tt)*]
        project $mut:ident [$($mut_hidden:ident)?]
        project_ref $ref:ident [$($ref_hidden:ident)?]
        $(impl Copy [$($copy_generics:tt)*] [$($copy_args:tt)*] [$($copy_where:tt)*])?
        pattern $pattern:tt pins [$($pin:ident)*]
        fields
        $({ [$($nw:tt)*] $(
            [$($nl:tt)*] $nf:tt : [$($np:ty, $npb:tt)?] [$($nu:ty, $nub:tt)?],
        )* })?
        $(( [$($tw:tt)*] $(
            [$($tl:tt)*] [$($tp:ty, $tpb:tt)?] [$($tu:ty, $tub:tt)?],
        )* ))?
        $(
            project_replace $own:ident [$($own_hidden:ident)?] [$($own_lints:tt)*] $replace:ident
            [$($own_generics:tt)*] [$($own_args:tt)*] [$($replace_where:tt)*]
            guards [$($guard:ident)*]
            fields
            $({ [$($onw:tt)*] $(
                [$($onl:tt)*] $onf:tt : [$($onp:ty, $onpb:tt)?] [$($onu:ty, $onub:tt)?],
            )* })?
            $(( [$($otw:tt)*] $(
                [$($otl:tt)*] [$($otp:ty, $otpb:tt)?] [$($otu:ty, $otub:tt)?],
            )* ))?
        )?
        stand_ins $projection:ident $left_out:tt $impls:tt
        drop_guard $guard_attr:tt $guard_impl:tt $guard_body:tt
    ) => {
        $($before)*

        $($lints)*
        #[allow(dead_code, deprecated)]
        #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items, clippy::mut_mut))]
        $(#[doc($mut_hidden)])?
        $vis struct $mut $($proj_generics)* $($($nw)* {$(
            $($nl)* $nf: $($crate::__private::Pin<&$lt mut $np>)? $(&$lt mut $nu)?,
        )*})? $(($(
            $($tl)* $($crate::__private::Pin<&$lt mut $tp>)? $(&$lt mut $tu)?,
        )*) $($tw)*;)?

        $($lints)*
        #[allow(dead_code, deprecated)]
        #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items, clippy::ref_option_ref))]
        $(#[doc($ref_hidden)])?
        $vis struct $ref $($proj_generics)* $($($nw)* {$(
            $($nl)* $nf: $($crate::__private::Pin<&$lt $np>)? $(&$lt $nu)?,
        )*})? $(($(
            $($tl)* $($crate::__private::Pin<&$lt $tp>)? $(&$lt $tu)?,
        )*) $($tw)*;)?

        $(
            $($own_lints)*
            #[allow(dead_code, deprecated)]
            #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items))]
            $(#[doc($own_hidden)])?
            $vis struct $own $($own_generics)* $($($onw)* {$(
                $($onl)* $onf: $($crate::__private::PhantomData<$onp>)? $($onu)?,
            )*})? $(($(
                $($otl)* $($crate::__private::PhantomData<$otp>)? $($otu)?,
            )*) $($otw)*;)?
        )?

        $crate::__private::impls! {
            [$($lints)*]
            impl [$($impl_generics)*] $name [$($ty_generics)*] [$($where)*] {
                #[inline]
                $vis fn project<$lt>(
                    self: $crate::__private::Pin<&$lt mut Self>,
                ) -> $mut $($proj_ty_generics)* {
                    unsafe {
                        let Self $pattern = $crate::__private::Pin::get_unchecked_mut(self);
                        $(let $pin = $crate::__private::Pin::new_unchecked($pin);)*
                        $mut $pattern
                    }
                }

                #[inline]
                $vis fn project_ref<$lt>(
                    self: $crate::__private::Pin<&$lt Self>,
                ) -> $ref $($proj_ty_generics)* {
                    unsafe {
                        let Self $pattern = $crate::__private::Pin::get_ref(self);
                        $(let $pin = $crate::__private::Pin::new_unchecked($pin);)*
                        $ref $pattern
                    }
                }

                $(
                    #[inline]
                    $vis fn $replace(
                        self: $crate::__private::Pin<&mut Self>,
                        __replacement: Self,
                    ) -> $own $($own_args)* $($replace_where)* {
                        unsafe {
                            let __self_ptr: *mut Self =
                                $crate::__private::Pin::get_unchecked_mut(self);
                            let __guard = $crate::__private::UnsafeOverwriteGuard::new(
                                __self_ptr,
                                __replacement,
                            );
                            let Self $pattern = &mut *__self_ptr;
                            let __result = $own $({$(
                                $onf: $($crate::__private::pinned_field($onpb))?
                                    $($crate::__private::ptr::read($onub))?,
                            )*})? $(($(
                                $($crate::__private::pinned_field($otpb))?
                                    $($crate::__private::ptr::read($otub))?,
                            )*))?;
                            {
                                $(let __guard =
                                    $crate::__private::UnsafeDropInPlaceGuard::new($guard);)*
                            }
                            __result
                        }
                    }
                )?
                $crate::__private::stand_ins! { $vis $projection $left_out }
            }
            $(impl Copy for [$($copy_generics)*] $ref [$($copy_args)*] [$($copy_where)*])?
            $impls
            drop_guard $guard_attr $guard_impl $guard_body
        }
    };
}

/// The projection enums and methods of an enum, each only where its projection is named.
#[doc(hidden)]
#[macro_export]
macro_rules! __kelvane_project_enum {
    (
        [$($before:tt)*] [$($lints:tt)*] $name:tt $lt:lifetime $vis:vis
        [$($impl_generics:tt)*] [$($ty_generics:tt)*] [$($where:tt)*]
        $(
            project $mut:ident [$($mut_lints:tt)*]
            [$($mut_generics:tt)*] [$($mut_args:tt)*] [$($mut_where:tt)*] {$(
                [$($ml:tt)*] $mv:ident [$($mpat:tt)*] [$($mpin:ident)*]
                $({$(
                    [$($mnl:tt)*] $mnf:tt : [$($mnp:ty, $mnpb:tt)?] [$($mnu:ty, $mnub:tt)?],
                )*})?
                $(($(
                    [$($mtl:tt)*] [$($mtp:ty, $mtpb:tt)?] [$($mtu:ty, $mtub:tt)?],
                )*))?,
            )*}
        )?
        $(
            project_ref $ref:ident [$($ref_lints:tt)*] [$($ref_impl_generics:tt)*]
            [$($ref_generics:tt)*] [$($ref_args:tt)*] [$($ref_where:tt)*] {$(
                [$($rl:tt)*] $rv:ident [$($rpat:tt)*] [$($rpin:ident)*]
                $({$(
                    [$($rnl:tt)*] $rnf:tt : [$($rnp:ty, $rnpb:tt)?] [$($rnu:ty, $rnub:tt)?],
                )*})?
                $(($(
                    [$($rtl:tt)*] [$($rtp:ty, $rtpb:tt)?] [$($rtu:ty, $rtub:tt)?],
                )*))?,
            )*}
        )?
        $(
            project_replace $own:ident [$($own_lints:tt)*] $replace:ident
            [$($own_generics:tt)*] [$($own_args:tt)*] [$($own_where:tt)*] {$(
                [$($ol:tt)*] $ov:ident [$($opat:tt)*] [$($oguard:ident)*]
                $({$(
                    [$($onl:tt)*] $onf:tt : [$($onp:ty, $onpb:tt)?] [$($onu:ty, $onub:tt)?],
                )*})?
                $(($(
                    [$($otl:tt)*] [$($otp:ty, $otpb:tt)?] [$($otu:ty, $otub:tt)?],
                )*))?,
            )*}
        )?
        stand_ins $projection:ident $left_out:tt $impls:tt
        drop_guard $guard_attr:tt $guard_impl:tt $guard_body:tt
    ) => {
        $($before)*

        $(
            $($mut_lints)*
            #[allow(dead_code, deprecated)]
            #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items, clippy::mut_mut))]
            $vis enum $mut $($mut_generics)* $($mut_where)* {$(
                $($ml)* $mv $({$(
                    $($mnl)* $mnf: $($crate::__private::Pin<&$lt mut $mnp>)? $(&$lt mut $mnu)?,
                )*})? $(($(
                    $($mtl)* $($crate::__private::Pin<&$lt mut $mtp>)? $(&$lt mut $mtu)?,
                )*))?,
            )*}
        )?

        $(
            $($ref_lints)*
            #[allow(dead_code, deprecated)]
            #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items, clippy::ref_option_ref))]
            $vis enum $ref $($ref_generics)* $($ref_where)* {$(
                $($rl)* $rv $({$(
                    $($rnl)* $rnf: $($crate::__private::Pin<&$lt $rnp>)? $(&$lt $rnu)?,
                )*})? $(($(
                    $($rtl)* $($crate::__private::Pin<&$lt $rtp>)? $(&$lt $rtu)?,
                )*))?,
            )*}
        )?

        $(
            $($own_lints)*
            #[allow(dead_code, deprecated, variant_size_differences)]
            #[cfg_attr(clippy, allow(
                clippy::large_enum_variant,
                clippy::missing_docs_in_private_items
            ))]
            $vis enum $own $($own_generics)* $($own_where)* {$(
                $($ol)* $ov $({$(
                    $($onl)* $onf: $($crate::__private::PhantomData<$onp>)? $($onu)?,
                )*})? $(($(
                    $($otl)* $($crate::__private::PhantomData<$otp>)? $($otu)?,
                )*))?,
            )*}
        )?

        $crate::__private::impls! {
            [$($lints)*]
            impl [$($impl_generics)*] $name [$($ty_generics)*] [$($where)*] {
                $(
                    #[inline]
                    $vis fn project<$lt>(
                        self: $crate::__private::Pin<&$lt mut Self>,
                    ) -> $mut $($mut_args)* {
                        unsafe {
                            match $crate::__private::Pin::get_unchecked_mut(self) {$(
                                Self::$mv $($mpat)* => {
                                    $(let $mpin = $crate::__private::Pin::new_unchecked($mpin);)*
                                    $mut::$mv $($mpat)*
                                }
                            )*}
                        }
                    }
                )?

                $(
                    #[inline]
                    $vis fn project_ref<$lt>(
                        self: $crate::__private::Pin<&$lt Self>,
                    ) -> $ref $($ref_args)* {
                        unsafe {
                            match $crate::__private::Pin::get_ref(self) {$(
                                Self::$rv $($rpat)* => {
                                    $(let $rpin = $crate::__private::Pin::new_unchecked($rpin);)*
                                    $ref::$rv $($rpat)*
                                }
                            )*}
                        }
                    }
                )?

                $(
                    #[inline]
                    $vis fn $replace(
                        self: $crate::__private::Pin<&mut Self>,
                        __replacement: Self,
                    ) -> $own $($own_args)* {
                        unsafe {
                            let __self_ptr: *mut Self =
                                $crate::__private::Pin::get_unchecked_mut(self);
                            let __guard = $crate::__private::UnsafeOverwriteGuard::new(
                                __self_ptr,
                                __replacement,
                            );
                            match &mut *__self_ptr {$(
                                Self::$ov $($opat)* => {
                                    let __result = $own::$ov $({$(
                                        $onf: $($crate::__private::pinned_field($onpb))?
                                            $($crate::__private::ptr::read($onub))?,
                                    )*})? $(($(
                                        $($crate::__private::pinned_field($otpb))?
                                            $($crate::__private::ptr::read($otub))?,
                                    )*))?;
                                    {
                                        $(let __guard =
                                            $crate::__private::UnsafeDropInPlaceGuard::new(
                                                $oguard,
                                            );)*
                                    }
                                    __result
                                }
                            )*}
                        }
                    }
                )?
                $crate::__private::stand_ins! { $vis $projection $left_out }
            }
            $(impl Copy for [$($ref_impl_generics)*] $ref [$($ref_args)*] [$($ref_where)*])?
            $impls
            drop_guard $guard_attr $guard_impl $guard_body
        }
    };
}

/// The anonymous block with the item's impls: the methods, the stand-ins of the methods that the
/// item does not have, the `Clone` and `Copy` impls of a named shared projection, the items that
/// come written and the guard against a plain `Drop` impl.
///
/// The methods come as one group, which the block writes as the body of the item's impl without
/// transcribing its tokens again; the stand-ins are a second impl of the item.
#[doc(hidden)]
#[macro_export]
macro_rules! __kelvane_impls {
    (
        [$($lints:tt)*]
        impl [$($impl_generics:tt)*] $name:tt [$($ty_generics:tt)*] [$($where:tt)*] $methods:tt
        $(impl Copy for [$($copy_generics:tt)*] $ref:ident [$($copy_args:tt)*] [$($copy_where:tt)*])?
        [$($impls:tt)*]
        drop_guard $guard_attr:tt $guard_impl:tt $guard_body:tt
    ) => {
        $($lints)*
        #[allow(
            dead_code,
            deprecated,
            unused_qualifications,
            single_use_lifetimes
        )]
        #[cfg_attr(clippy, allow(
            clippy::absolute_paths,
            clippy::min_ident_chars,
            clippy::pattern_type_mismatch,
            clippy::pub_with_shorthand,
            clippy::redundant_pub_crate,
            clippy::shadow_reuse,
            clippy::single_char_lifetime_names,
            clippy::type_repetition_in_bounds,
            clippy::elidable_lifetime_names,
            clippy::missing_const_for_fn,
            clippy::needless_lifetimes,
            clippy::semicolon_if_nothing_returned,
            clippy::use_self,
            clippy::used_underscore_binding
        ))]
        const _: () = {
            impl $($impl_generics)* $name $($ty_generics)* $($where)* $methods

            // Every field of the shared projection is a `Pin<&T>` or a `&T`, which is `Copy`
            // whatever `T` is, so the impls take no bound on the item's parameters, where a
            // derive would put `T: Copy` on each of them.
            $(
                #[cfg_attr(clippy, allow(clippy::expl_impl_clone_on_copy))]
                impl $($copy_generics)* $crate::__private::Clone for $ref $($copy_args)*
                    $($copy_where)*
                {
                    #[inline]
                    fn clone(&self) -> Self {
                        *self
                    }
                }
                impl $($copy_generics)* $crate::__private::Copy for $ref $($copy_args)*
                    $($copy_where)*
                {}
            )?

            $($impls)*

            #$guard_attr
            $guard_impl $($impl_generics)* $crate::UsePinnedDropInsteadOfDrop
                for $name $($ty_generics)* $($where)*
            $guard_body
        };
    };
}

/// The stand-ins of the methods that the item does not have, written among its methods.
#[doc(hidden)]
#[macro_export]
macro_rules! __kelvane_stand_ins {
    (
        $vis:vis $projection:ident [
            $(project $project:lifetime)? $(project_ref $project_ref:lifetime)?
            $(project_replace $project_replace:lifetime $replacement:ident)? $(drop $drop:lifetime)?
        ]
    ) => {
        $(
            #[doc(hidden)]
            $vis fn project<$project, $projection>(self: $crate::__private::Pin<&$project mut Self>) -> $projection where Self: $crate::__private::HasProjectArgument<$project>
            {
                loop {}
            }
        )?

        $(
            #[doc(hidden)]
            $vis fn project_ref<$project_ref, $projection>(self: $crate::__private::Pin<&$project_ref Self>) -> $projection where Self: $crate::__private::HasProjectRefArgument<$project_ref>
            {
                loop {}
            }
        )?

        // It takes the replacement, of any type, so that the call's arguments report
        // nothing more.
        $(
            #[doc(hidden)]
            $vis fn project_replace<$project_replace, $projection, $replacement>(self: $crate::__private::Pin<&$project_replace mut Self>, _: $replacement) -> $projection where Self: $crate::__private::HasProjectReplaceArgument<$project_replace>
            {
                loop {}
            }
        )?

        // `value.as_mut().drop()` resolves to it, since inherent methods come before
        // `Drop::drop`, whose error would suggest `drop(value.as_mut())`, which compiles
        // and drops only the reference. It is `pub`, so that a call from another crate
        // finds it too.
        $(
            #[doc(hidden)]
            #[allow(unreachable_pub)]
            #[cfg_attr(clippy, allow(clippy::same_name_method))]
            pub fn drop<$drop, $projection>(self: $crate::__private::Pin<&$drop mut Self>) -> $projection where Self: $crate::__private::RoutineRunsWhenDropped<$drop>
            {
                loop {}
            }
        )?
    };
}
